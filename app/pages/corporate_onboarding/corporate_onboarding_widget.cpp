/*
 * Builds the wizard page and keeps what it shows in line with the model's currentStep. The
 * constructor creates the model first, then the indicator and the five sections, and ends in
 * applyLook, which sets texts and colours and calls refresh. The sections work on the model
 * through their page pointer; refresh then passes the step number to the nodes, updates the
 * matching section and brings it to the front of the stack. It leaves the other sections as they
 * were until their own step is current.
 */
#include "corporate_onboarding_widget.h"

#include "pages/corporate_onboarding/company_step.h"
#include "pages/corporate_onboarding/key_step.h"
#include "pages/corporate_onboarding/payment_step.h"
#include "pages/corporate_onboarding/plan_step.h"
#include "pages/corporate_onboarding/ready_step.h"
#include "pages/corporate_onboarding/step_node.h"
#include "tessel/internationalization.h"
#include "tessel/page_scroller.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Translation keys in step order: entry i labels the node of step i + 1, so the order must match
// m_sectionOfStep.
const std::array<const char *, 5> kStepLabelKeys{"l93xkz3n", "o98srvyf", "m81izrc9", "ilngdu34", "0hvmr43i"};
constexpr int kCardHeight = 770;
constexpr int kCardMaxWidth = 900;

} // namespace

CorporateOnboarding::CorporateOnboarding(std::optional<QString> selectedPlan, std::optional<QString> selectedPlanYearly,
                                         std::optional<QString> planKey, QWidget *parent)
    : QWidget(parent)
    , m_selectedPlan(std::move(selectedPlan))
    , m_selectedPlanYearly(std::move(selectedPlanYearly))
    , m_planKey(std::move(planKey))
    , m_model(createModel<CorporateOnboardingModel>(this))
{
    setObjectName(QStringLiteral("CorporateOnboarding"));
    // Page-load fades of the plan text (Plan step) and the check badge (Ready step).
    textOnPageLoadAnimation.effectsBuilder = [] {
        return QList<AnimationEffect>{AnimationEffect::fade(0.525, 1.0, 0, 900)};
    };
    containerOnPageLoadAnimation.effectsBuilder = [] {
        return QList<AnimationEffect>{AnimationEffect::fade(0.42, 1.0, 0, 920)};
    };
    // Runs after both builders are set and before the sections are made, since PlanStep's
    // constructor already hands textOnPageLoadAnimation to its label.
    setupAnimations({&textOnPageLoadAnimation, &containerOnPageLoadAnimation}, this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(32);
    column->addWidget(buildIndicator(), 0, Qt::AlignHCenter);

    m_card = new QWidget(content);
    m_card->setObjectName(QStringLiteral("onboardingCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setFixedHeight(kCardHeight);
    m_card->setMaximumWidth(kCardMaxWidth);
    auto *cardLayout = new QVBoxLayout(m_card);
    // One pixel on each side keeps the sections off the card's border, which applyLook draws one
    // pixel wide.
    cardLayout->setContentsMargins(1, 1, 1, 1);
    m_sections = new QStackedWidget(m_card);
    cardLayout->addWidget(m_sections);
    m_noSection = new QWidget(m_sections);
    m_sections->addWidget(m_noSection);
    // The index is step - 1. PlanStep, PaymentStep and KeyStep read the page's model while they
    // are built, so m_model must exist by now.
    m_sectionOfStep = {new PlanStep(this), new CompanyStep(this), new PaymentStep(this), new KeyStep(this),
                       new ReadyStep(this)};
    // The sections start without a parent; adding them to the stack gives them one, and with it an
    // owner.
    for (OnboardingSection *section : m_sectionOfStep)
        m_sections->addWidget(section);
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // With stretches 1:100:1 the card takes nearly the whole width of a narrow page. Once it
    // reaches kCardMaxWidth, the two side stretches share the rest and keep it centred.
    centred->addWidget(m_card, 100);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);
    auto *scroller = new PageScroller(content, this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);

    applyLook();
}

CorporateOnboarding::~CorporateOnboarding()
{
    // Done in the body because m_model and the models it owns are destroyed only after the body
    // ends.
    m_model->dispose();
}

// Lays out the nodes with a connector before each one but the first, so five nodes get four lines.
// The node models must already exist, as each node wraps its own.
QWidget *CorporateOnboarding::buildIndicator()
{
    auto *indicator = new QWidget(this);
    auto *row = new QHBoxLayout(indicator);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        if (i > 0) {
            // The line runs level with the middle of the 45-pixel circles.
            auto *holder = new QWidget(indicator);
            auto *holderLayout = new QVBoxLayout(holder);
            holderLayout->setContentsMargins(0, 22, 0, 0);
            auto *line = new QWidget(holder);
            line->setFixedSize(80, 2);
            holderLayout->addWidget(line);
            holderLayout->addStretch(1);
            m_connectors.append(line);
            row->addWidget(holder);
        }
        // The label stays empty here; applyLook fills it, so the same code serves a later change
        // of language.
        m_nodes[i] = new StepNode(wrapWithModel(m_model->stepNodeModels[i].get(), refreshRequest(this)), QString(),
                                  i + 1, m_model->currentStep, indicator);
        m_nodes[i]->setMinimumWidth(70);
        row->addWidget(m_nodes[i], 0, Qt::AlignTop);
    }
    return indicator;
}

// Step 1 maps to index 0 and step 5 to index 4; 0 or 6 gives null, which refresh turns into the
// blank page.
OnboardingSection *CorporateOnboarding::section(int step) const
{
    return step >= 1 && step <= 5 ? m_sectionOfStep[step - 1] : nullptr;
}

StepNode *CorporateOnboarding::stepNode(int step) const
{
    return step >= 1 && step <= 5 ? m_nodes[step - 1] : nullptr;
}

void CorporateOnboarding::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const TsLocalizations texts = TsLocalizations::of(this);
    fillBackground(this, theme.primaryBackground());
    for (QWidget *line : m_connectors)
        fillBackground(line, theme.secondaryBackground());
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        m_nodes[i]->setLabel(texts.getText(QString::fromLatin1(kStepLabelKeys[i])));
    }
    // The #onboardingCard selector limits the rule to the card itself; without it the border would
    // be drawn on child widgets too.
    m_card->setStyleSheet(
        QStringLiteral("#onboardingCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(theme.secondaryBackground().name(QColor::HexArgb), theme.alternate().name(QColor::HexArgb)));
    refresh();
}

void CorporateOnboarding::refresh()
{
    const int step = m_model->currentStep;
    for (StepNode *node : m_nodes)
        node->setCurrentStep(step);
    // Updated before it comes to the front, so it does not appear with old values first.
    OnboardingSection *shown = section(step);
    if (shown)
        shown->refresh();
    m_sections->setCurrentWidget(shown ? static_cast<QWidget *>(shown) : m_noSection);
}

// Only presses that the child under the pointer leaves unaccepted arrive here, so a click into a
// text field does not cost it the focus.
void CorporateOnboarding::mousePressEvent(QMouseEvent *event)
{
    // A tap outside a field takes the keyboard focus away.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
