#pragma once

#include "pages/corporate_onboarding/corporate_onboarding_model.h"
#include "tessel/tessel_animations.h"
#include "tessel/ts_look.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class OnboardingSection;
class QLabel;
class QStackedWidget;
class StepNode;

// The corporate-account wizard: Plan, Company, Payment, Key and Ready, one at a time on
// one card under a five-node step indicator. It creates the company, makes the user its
// admin, has the subscription paid through a checkout page in the browser, moves on when
// the service reports the company active (whatever step shows then), and takes the
// company's management key. Its three texts come from the route's query; an absent one
// stays absent.
class CorporateOnboarding : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit CorporateOnboarding(std::optional<QString> selectedPlan = std::nullopt,
                                 std::optional<QString> selectedPlanYearly = std::nullopt,
                                 std::optional<QString> planKey = std::nullopt, QWidget *parent = nullptr);
    ~CorporateOnboarding() override;

    // The monthly price as text, such as "145".
    const std::optional<QString> &selectedPlan() const { return m_selectedPlan; }
    // The yearly price as text, such as "1595".
    const std::optional<QString> &selectedPlanYearly() const { return m_selectedPlanYearly; }
    // A plan key, such as "team_one".
    const std::optional<QString> &planKey() const { return m_planKey; }

    CorporateOnboardingModel *model() const { return m_model.get(); }
    // The section of a step from 1 to 5; null for any other number.
    OnboardingSection *section(int step) const;
    StepNode *stepNode(int step) const;

    // Shows the current step's section (none for a step outside 1..5) and the indicator.
    void refresh();

    AnimationInfo textOnPageLoadAnimation;
    AnimationInfo containerOnPageLoadAnimation;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildIndicator();
    void applyLook() override;

    std::optional<QString> m_selectedPlan;
    std::optional<QString> m_selectedPlanYearly;
    std::optional<QString> m_planKey;
    std::unique_ptr<CorporateOnboardingModel> m_model;
    std::array<StepNode *, 5> m_nodes{};
    QList<QWidget *> m_connectors;
    QWidget *m_card = nullptr;
    QStackedWidget *m_sections = nullptr;
    QWidget *m_noSection = nullptr;
    std::array<OnboardingSection *, 5> m_sectionOfStep{};
};
