#include "payment_step.h"

#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "backend/custom_cloud_functions/company_activation.h"
#include "backend/schema/users_record.h"
#include "log_categories.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "platform_services.h"
#include "tessel/util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The domain of the admin's e-mail address: the text after its last "@", or the whole
// address when it has none.
QString emailDomain(const QString &email)
{
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? email : email.mid(at + 1);
}

} // namespace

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

QCoro::Task<void> PaymentStep::completeCheckout()
{
    const QPointer<PaymentStep> self(this);
    const QPointer<CorporateOnboarding> wizard = page();
    // A company that is already active was paid for: going back and pressing again
    // must not start a second company and a second subscription.
    if (model()->companyActivated.value_or(false)) {
        goToStep(4);
        co_return;
    }
    const std::optional<QString> planKey = wizard->planKey();
    const auto companyData = [&] {
        return createCompaniesRecordData(currentUserUid(), model()->companyNameTextController->text(),
                                         getCurrentTimestamp(), emailDomain(currentUserEmail()), planKey);
    };
    const QString path = co_await PlatformServices::documents().create(CompaniesRecord::collection(), companyData());
    if (!self)
        co_return;
    const DocumentReference company{path};
    model()->newCompany = CompaniesRecord::getDocumentFromData(companyData(), company);

    const std::optional<DocumentReference> user = currentUserReference();
    if (!user)
        co_return;
    UsersRecordValues values;
    values.accountType = QStringLiteral("corp_admin");
    values.companyId = company.id();
    co_await PlatformServices::documents().update(user->path, createUsersRecordData(values));
    if (!self || !planKey)
        co_return;

    const std::optional<QString> checkoutUrl = co_await callCreateCorporateCheckout(company.id(), *planKey,
                                                                                    model()->isAnnual);
    if (!self)
        co_return;
    model()->checkoutUrl = checkoutUrl;
    if (!checkoutUrl)
        co_return;
    const LaunchUrlResult launched = launchURL(*checkoutUrl);
    if (launched.failed()) {
        qCWarning(lcUi).noquote() << launched.error;
        co_return;
    }

    const bool active = co_await waitForCompanyActivation(company.id());
    if (!self)
        co_return;
    model()->companyActivated = active;
    if (!active) {
        safeSetState(wizard);
        co_return;
    }
    // The seats the service granted are only in the stored document.
    try {
        const DocumentSnapshot stored = co_await PlatformServices::documents().get(company.path);
        if (self && stored.exists)
            model()->activatedCompany = CompaniesRecord::fromSnapshot(stored);
    } catch (const std::exception &error) {
        qCWarning(lcUi).noquote() << QStringLiteral("reading the activated company failed: ")
                + QString::fromUtf8(error.what());
    }
    if (self)
        goToStep(4);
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
    refresh();
}

void PaymentStep::refresh()
{
    m_price->setText(model()->isAnnual
                         ? QStringLiteral("$") + page()->selectedPlanYearly().value_or(QString())
                             + QStringLiteral("/yr")
                         : QStringLiteral("$") + page()->selectedPlan().value_or(QString()) + QStringLiteral("/mo"));
}
