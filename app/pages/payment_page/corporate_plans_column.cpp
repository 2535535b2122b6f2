#include "corporate_plans_column.h"

#include "auth/auth_util.h"
#include "components/corp_card/corp_card.h"
#include "components/corp_card_full/corp_card_full.h"
#include "custom_code/actions/company_checkout.h"
#include "custom_code/functions/corporate_plans.h"
#include "custom_code/functions/is_public_domain.h"
#include "detached_task.h"
#include "payment_page_model.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/nav/serialization_util.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QVBoxLayout>

CorporatePlansColumn::CorporatePlansColumn(PaymentPageModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_heading(new TsLabel(this))
{
    setObjectName(QStringLiteral("CorporatePlansColumn"));
    m_heading->setWordWrap(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(m_heading);

    // Nothing else on the page depends on the seat range: the card shows its own price.
    m_team = new CorpCard(
        wrapWithModel(model->corpCardModel.get(), [] {}), [](QString) -> QCoro::Task<void> { co_return; }, this);
    connect(m_team, &QAbstractButton::clicked, this,
            [this] { pressPlan(teamPlanAt(m_model->corpCardModel->dropDownIndex)); });
    column->addWidget(m_team);

    CorpCardFULLModel *fixedModels[] = {model->corpCardFULLModel1.get(), model->corpCardFULLModel2.get(),
                                        model->corpCardFULLModel3.get()};
    const QStringList titles{QStringLiteral("Business"), QStringLiteral("Enterprise"),
                             QStringLiteral("Enterprise Plus")};
    for (int i = 0; i < 3; ++i) {
        const CorporatePlan plan = corporatePlans().at(3 + i);
        auto *card = new CorpCardFULL(wrapWithModel(fixedModels[i], [] {}), titles[i], plan.seatRange,
                                      plan.shownPrice(), this);
        connect(card, &QAbstractButton::clicked, this, [this, plan] { pressPlan(plan); });
        m_fixed.append(card);
        column->addWidget(card);
    }
    column->addStretch(1);
    applyLook();
}

void CorporatePlansColumn::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    m_heading->setText(TsLocalizations::of(this).getText(QStringLiteral("9f0nb3bq")));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Bold}).applyTo(m_heading);
}

// The press is the column's, not the card's: while a tap of any card runs (it may wait
// for the admin's company), a tap of another starts nothing.
void CorporatePlansColumn::pressPlan(const CorporatePlan &plan)
{
    const QPointer<CorporatePlansColumn> self(this);
    startGuardedPress(
        this, [self, plan] { return openPlan(self, plan); }, {}, QStringLiteral("Corporate plan \"%1\"").arg(plan.key));
}

QCoro::Task<> CorporatePlansColumn::openPlan(QPointer<CorporatePlansColumn> self, CorporatePlan plan)
{
    if (!self)
        co_return;
    if (isPublicDomain(currentUserEmail())) {
        showNoticeSnackBar(self, QStringLiteral("Corporate plans require a business domain email."), 4000);
        co_return;
    }
    // The wizard would move an admin to a second company, away from the one they run;
    // only an admin can be refused, so nobody else waits for the read.
    const std::optional<UsersRecord> &cached = currentUserRecord();
    if (cached && cached->accountType() == QLatin1String("corp_admin")) {
        const ActionValue<std::optional<CompaniesRecord>> own = co_await readOwnCompany();
        if (!self)
            co_return;
        // A failed read lets the wizard open: it reads the company again before it writes.
        if (own && own.value() && isRunningCompany(*own.value())) {
            const QString refusal = TsLocalizations::of(self).getText(QStringLiteral("s0ej17lk"));
            showNoticeSnackBar(self, refusal, 4000);
            co_return;
        }
    }
    QueryParameters query;
    const std::pair<const char *, QString> values[] = {
        {"selectedPlan", plan.monthlyPrice}, {"selectedPlanYearly", plan.yearlyPrice}, {"planKey", plan.key}};
    for (const auto &[name, value] : values)
        query.append({QString::fromLatin1(name), serializeParam(value).value_or(QString())});
    launchDetached(pushNamed(self, QStringLiteral("CorporateOnboarding"), query), QStringLiteral("push onboarding:"));
}
