/*
 * Shows the price for the chosen billing period and runs the checkout. A press collects the
 * company name, plan key and billing choice into a request and awaits completeCompanyCheckout with
 * the state shared through the model. The outcome then either moves the wizard to step 4 or shows
 * a notice. applyLook sets the fixed texts and ends in refresh, which alone writes the price,
 * because that depends on the model's isAnnual.
 */
#include "payment_step.h"

#include "components/action_feedback.h"
#include "custom_code/actions/company_checkout.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PaymentStep::PaymentStep(CorporateOnboarding *page) : OnboardingSection(page, 2)
{
    m_title = onboardingLabel(this, true);
    column()->addWidget(m_title);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("paymentPanel"));
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(20, 20, 20, 20);
    panelColumn->setSpacing(24);
    auto *row = new QHBoxLayout;
    m_selectedPlan = onboardingLabel(m_panel);
    m_price = onboardingLabel(m_panel);
    row->addWidget(m_selectedPlan);
    row->addStretch(1);
    row->addWidget(m_price);
    panelColumn->addLayout(row);
    // The wait for activation can outlast this widget, so the action holds a QPointer and checks
    // it before the call.
    const QPointer<PaymentStep> self(this);
    m_checkout = new TsButton(
        QString(),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->completeCheckout();
        },
        onboardingButtonOptions(TesselTheme::of(page)), m_panel);
    panelColumn->addWidget(m_checkout, 0, Qt::AlignTrailing);
    column()->addWidget(m_panel);
    column()->addStretch(1);
    applyLook();
}

// Gathers the input before the wait, so a later change of name or billing period does not affect a
// run under way. It needs companyNameTextController to point at a live field, since the text is
// read without a null check.
QCoro::Task<void> PaymentStep::completeCheckout()
{
    const QPointer<PaymentStep> self(this);
    const QPointer<CorporateOnboarding> wizard = page();
    CompanyCheckoutRequest request;
    request.companyName = model()->companyNameTextController->text();
    request.planKey = wizard->planKey();
    request.isAnnual = model()->isAnnual;
    // The local shared_ptr keeps the state alive for this run even if the page and its model are
    // destroyed during the wait.
    const std::shared_ptr<CompanyCheckoutState> state = model()->companyCheckout;
    const ActionValue<CompanyCheckoutOutcome> done = co_await completeCompanyCheckout(state, request, openServicePage);
    // The step may have been deleted during the wait; from here on its members and the page are
    // used again.
    if (!self)
        co_return;
    // Failure is handled first, since only a successful result has an outcome to switch on.
    if (!done) {
        // The step stays, ready for another press on the same company.
        showNoticeSnackBar(self, failureText(self, done.result()), 4000);
        co_return;
    }
    switch (done.value()) {
    case CompanyCheckoutOutcome::Activated:
        // Sets step 4 without looking at currentStep, so a user who has gone back meanwhile is
        // moved forward too.
        goToStep(4);
        break;
    case CompanyCheckoutOutcome::NotActivated:
        // A payment made meanwhile is found by the next press, which reads the company first.
        showNoticeSnackBar(self, text(QStringLiteral("phf9sntf")), 4000);
        safeSetState(wizard);
        break;
    // The step stays as it is; unlike NotActivated, this case asks for no page refresh.
    case CompanyCheckoutOutcome::AlreadyRunning:
        showNoticeSnackBar(self, text(QStringLiteral("s0ej17lk")), 4000);
        break;
    }
}

void PaymentStep::applyLook()
{
    OnboardingSection::applyLook();
    const TesselTheme &theme = TesselTheme::of(this);
    m_title->setText(text(QStringLiteral("zgpfoswr")));
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Bold}).applyTo(m_title);
    m_panel->setStyleSheet(QStringLiteral("#paymentPanel { background: %1; border-radius: 12px; }")
                               .arg(theme.primaryBackground().name(QColor::HexArgb)));
    m_selectedPlan->setText(text(QStringLiteral("c8458qwp")));
    TextStyleHelper::override(theme.titleMedium(), {}).applyTo(m_selectedPlan);
    TextStyleHelper::override(theme.titleMedium(), {.color = theme.accentContainer(), .fontWeight = QFont::Bold})
        .applyTo(m_price);
    m_checkout->setOptions(onboardingButtonOptions(theme));
    m_checkout->setText(text(QStringLiteral("783vi9x4")));
    m_checkout->setAccessibleName(m_checkout->text());
    // The price label has its font by now but no text yet; refresh supplies it.
    refresh();
}

// With a yearly price of "1595" annual billing shows "$1595/yr", and with a monthly price of "145"
// monthly billing shows "$145/mo". An absent price adds nothing between the sign and the unit.
void PaymentStep::refresh()
{
    m_price->setText(model()->isAnnual
                         ? QStringLiteral("$") + page()->selectedPlanYearly().value_or(QString())
                             + QStringLiteral("/yr")
                         : QStringLiteral("$") + page()->selectedPlan().value_or(QString()) + QStringLiteral("/mo"));
}
