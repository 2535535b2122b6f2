#pragma once

#include "pages/corporate_onboarding/onboarding_section.h"

class QLabel;

// Step 3: the price to pay and "Complete Checkout", which sets up the company and opens
// its checkout page in the browser (completeCompanyCheckout); activation moves the
// wizard to the Key step, whatever step shows by then. A failure, a wait that ends
// without activation and a user who already runs a company of their own each show a notice
// and the step stays, ready to try again with the same company.
class PaymentStep : public OnboardingSection
{
    Q_OBJECT
public:
    explicit PaymentStep(CorporateOnboarding *page);

    void applyLook() override;
    void refresh() override;

    TsButton *checkoutButton() const { return m_checkout; }
    QLabel *priceLabel() const { return m_price; }

private:
    QCoro::Task<void> completeCheckout();

    QLabel *m_title;
    QWidget *m_panel;
    QLabel *m_selectedPlan;
    QLabel *m_price;
    TsButton *m_checkout;
};
