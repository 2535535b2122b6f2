/*
 * Fills the shared plan card frame with fixed texts: empty arguments are replaced by defaults
 * first, then the seat range label goes in as the detail, the price is set, and a first styling
 * pass runs.
 */
#include "corp_card_full.h"

#include "custom_code/functions/bidi_isolate.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_label.h"

#include <QLabel>

CorpCardFULL::CorpCardFULL(CorpCardFULLModel *model, const QString &title, const QString &users, const QString &price,
                           QWidget *parent)
    : PlanCardFrame(valueOrDefault(title, QStringLiteral("Team")), QStringLiteral("zn58urpi"), parent)
    , m_model(createModel<CorpCardFULLModel>(this, model))
    , m_users(valueOrDefault(users, QStringLiteral("2-15 users")))
    , m_usersLabel(new TsLabel(isolateLeftToRight(m_users), this))
{
    setObjectName(QStringLiteral("CorpCardFULL"));
    setDetail(m_usersLabel);
    setPrice(valueOrDefault(price, QStringLiteral("$399")));
    // Last, because applyLook styles m_usersLabel as well as the frame's labels.
    applyLook();
}

void CorpCardFULL::applyLook()
{
    PlanCardFrame::applyLook();
    const TesselTheme &theme = TesselTheme::of(this);
    TextStyleHelper::override(theme.bodySmall(), {.color = theme.secondaryText()}).applyTo(m_usersLabel);
}
