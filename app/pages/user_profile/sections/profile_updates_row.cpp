/*
 * Shows a note beside a button that checks for updates on demand. A press runs checkNow(), which
 * waits for the result, stores it in the page model and updates the page, while applyLook()
 * supplies the texts and theme colours, first from the constructor and again whenever the look is
 * applied.
 */
#include "profile_updates_row.h"

#include "custom_code/actions/update_actions.h"
#include "pages/user_profile/sections/profile_layout.h"
#include "pages/user_profile/user_profile_model.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_button.h"
#include "tessel/ts_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

TsButtonOptions buttonOptions(const TesselTheme &theme)
{
    TsButtonOptions options;
    options.height = 35;
    options.padding = QMargins(16, 0, 16, 0);
    options.color = theme.primary();
    options.textStyle = TextStyleHelper::override(theme.titleSmall(), {.color = QColor(Qt::white)});
    options.borderRadius = 8;
    return options;
}

} // namespace

ProfileUpdatesRow::ProfileUpdatesRow(UserProfileModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("updatesRow"));
    QVBoxLayout *column = columnUnderDivider(this);
    m_note = new TsLabel(this);
    m_note->setWordWrap(true);
    m_button = new TsButton(
        QString(), [this] { return checkNow(); }, buttonOptions(TesselTheme::of(this)), this);
    m_button->setObjectName(QStringLiteral("checkForUpdates"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(m_note, 1);
    row->addWidget(m_button);
    column->addLayout(row);
    applyLook();
}

QCoro::Task<void> ProfileUpdatesRow::checkNow()
{
    // Both guards are taken before the wait, because the row or the model can be deleted while the
    // check runs; no member is touched afterwards until both have been tested.
    const QPointer<ProfileUpdatesRow> self(this);
    const QPointer<UserProfileModel> model(m_model);
    const QString result = co_await checkForUpdatesNow();
    if (!self || !model)
        co_return;
    model->updateCheckResult = result;
    // Only the exact result "failed" shows a notice; other results are just stored. The notice
    // needs this row, so it comes while the row is known to exist, before the page update.
    if (result == QLatin1String("failed"))
        showNoticeSnackBar(this, QStringLiteral("Couldn\u2019t check for updates. Please try again later."), 4000);
    model->updatePage();
}

void ProfileUpdatesRow::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    m_note->setText(texts.getText(QStringLiteral("c9i8jc58")));
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.secondaryText()}).applyTo(m_note);
    alignTextToStart({m_note});
    // The options hold colours copied from the theme, so a new theme needs a newly built set.
    m_button->setOptions(buttonOptions(theme));
    m_button->setText(texts.getText(QStringLiteral("32zbsv7w")));
    m_button->setAccessibleName(m_button->text());
}
