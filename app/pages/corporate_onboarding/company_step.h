#pragma once

#include "pages/corporate_onboarding/onboarding_section.h"

class QLabel;
class QLineEdit;

// Step 2: the company's name and a domain. Continue needs both texts non-empty as typed
// (blanks count); the domain is only shown on the Ready step.
class CompanyStep : public OnboardingSection
{
    Q_OBJECT
public:
    explicit CompanyStep(CorporateOnboarding *page);

    void applyLook() override;

    QLineEdit *companyNameField() const { return m_companyName; }
    QLineEdit *domainField() const { return m_domain; }
    TsButton *continueButton() const { return m_continue; }

private:
    void continueToPayment();

    QLabel *m_title;
    QLabel *m_subtitle;
    QLineEdit *m_companyName;
    QLineEdit *m_domain;
    TsButton *m_continue;
};
