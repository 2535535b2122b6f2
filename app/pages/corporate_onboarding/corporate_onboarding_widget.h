#pragma once

#include "pages/page_placeholder.h"

#include <QString>
#include <optional>

// The corporate-account wizard. Its three texts come from the route's query; an absent
// one stays absent.
class CorporateOnboarding : public PagePlaceholder
{
    Q_OBJECT
public:
    explicit CorporateOnboarding(std::optional<QString> selectedPlan = std::nullopt,
                                 std::optional<QString> selectedPlanYearly = std::nullopt,
                                 std::optional<QString> planKey = std::nullopt);

    // The monthly price as text, such as "145".
    const std::optional<QString> &selectedPlan() const { return m_selectedPlan; }
    // The yearly price as text, such as "1595".
    const std::optional<QString> &selectedPlanYearly() const { return m_selectedPlanYearly; }
    // A plan key, such as "team_one".
    const std::optional<QString> &planKey() const { return m_planKey; }

private:
    std::optional<QString> m_selectedPlan;
    std::optional<QString> m_selectedPlanYearly;
    std::optional<QString> m_planKey;
};
