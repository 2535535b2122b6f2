#pragma once

#include "pages/corporate_onboarding/onboarding_section.h"

#include <array>

class QLabel;

// Step 5: the new company account in three tiles (plan and seats, domain, key status),
// where colleagues sign up, and "Save & Continue" to the workspace.
class ReadyStep : public OnboardingSection
{
    Q_OBJECT
public:
    explicit ReadyStep(CorporateOnboarding *page);

    void applyLook() override;
    void refresh() override;

    QLabel *planValue() const { return m_planValue; }
    QLabel *maxUsersValue() const { return m_maxUsersValue; }
    QLabel *domainValue() const { return m_domainValue; }
    QLabel *apiStatusValue() const { return m_apiStatusValue; }
    TsButton *finishButton() const { return m_finish; }

private:
    QWidget *m_badge;
    QLabel *m_title;
    std::array<QWidget *, 3> m_tiles{};
    QLabel *m_planCaption;
    QLabel *m_planValue;
    QLabel *m_maxUsersCaption;
    QLabel *m_maxUsersValue;
    QLabel *m_domainCaption;
    QLabel *m_domainValue;
    QLabel *m_apiStatusCaption;
    QLabel *m_apiStatusValue;
    QWidget *m_signUpPanel;
    QLabel *m_signUpText;
    TsButton *m_finish;
};
