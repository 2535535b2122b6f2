#pragma once

#include "pages/corporate_onboarding/onboarding_section.h"

class QLabel;

// Step 3: the price to pay and "Complete Checkout", which writes the company, makes the
// user its admin, opens the checkout page in the browser and waits for the service to
// report the company active; activation moves the wizard to the Key step, whatever step
// shows by then. Failures show nothing: the spinner ends and the step stays.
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
