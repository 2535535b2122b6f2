#include "corporate_onboarding_widget.h"

CorporateOnboarding::CorporateOnboarding(std::optional<QString> selectedPlan, std::optional<QString> selectedPlanYearly,
                                         std::optional<QString> planKey)
    : PagePlaceholder(QStringLiteral("CorporateOnboarding"))
    , m_selectedPlan(std::move(selectedPlan))
    , m_selectedPlanYearly(std::move(selectedPlanYearly))
    , m_planKey(std::move(planKey))
{
    setObjectName(QStringLiteral("CorporateOnboarding"));
}
