#pragma once

#include "pages/corporate_onboarding/onboarding_section.h"

#include <array>

class FeatureItem;
class QAbstractButton;
class QLabel;

// Step 1: the chosen plan's price, monthly or annual billing, its features and "continue".
// The back arrow pushes the purchase screen over the wizard, which stays as it is.
class PlanStep : public OnboardingSection
{
    Q_OBJECT
public:
    explicit PlanStep(CorporateOnboarding *page);

    void applyLook() override;
    void refresh() override;

    QAbstractButton *monthlyTile() const { return m_monthly; }
    QAbstractButton *annualTile() const { return m_annual; }
    TsButton *continueButton() const { return m_continue; }
    QLabel *planText() const { return m_planText; }
    // The price row's texts as shown, in order.
    QStringList priceTexts() const;

protected:
    QCoro::Task<void> back() override;

private:
    void setAnnual(bool annual);

    QLabel *m_selectedPlanCaption;
    QLabel *m_planText;
    QAbstractButton *m_monthly;
    QAbstractButton *m_annual;
    QLabel *m_mainPrice;
    QLabel *m_monthlyPrice;
    QLabel *m_freeMonth;
    QWidget *m_divider;
    std::array<FeatureItem *, 6> m_features{};
    TsButton *m_continue;
};
