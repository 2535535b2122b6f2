/*
 * Lets the user choose monthly or annual billing and shows the matching prices and the plan's
 * features. The choice lives in the model's isAnnual: a tile press goes to setAnnual, which writes
 * it and calls refresh, and refresh derives the tiles' look, the price texts and which labels show
 * from it. Texts and fonts that do not depend on the choice are set in applyLook, which ends in
 * refresh. Continue leads to step 2, while the back arrow leaves the wizard.
 */
#include "plan_step.h"

#include "detached_task.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "pages/corporate_onboarding/feature_item.h"
#include "tessel/nav/nav.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Entry i is the text of m_features[i], so this order is the order in the grid.
const std::array<const char *, 6> kFeatureKeys{"5l8403i1", "khqyfz85", "be7ar0yh", "i966arpt", "397u2w6p", "0udzp8bw"};

QPushButton *makeTile(QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setFixedHeight(48);
    tile->setCheckable(true);
    tile->setCursor(Qt::PointingHandCursor);
    return tile;
}

// Paints the chosen tile in brand blue with white text and the other in the theme's colours;
// refresh calls it for both tiles, so exactly one looks chosen.
void styleTile(QAbstractButton *tile, bool chosen, const TesselTheme &theme)
{
    const QColor fill = chosen ? TesselTheme::brandBlue() : theme.secondaryBackground();
    const QColor ink = chosen ? QColor(Qt::white) : theme.primaryText();
    tile->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; }")
            .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb), theme.accentContainer().name(QColor::HexArgb)));
    // A click toggles a checkable button by itself, so pressing the tile already chosen would
    // uncheck it. This puts the state back in line with the model.
    tile->setChecked(chosen);
}

} // namespace

PlanStep::PlanStep(CorporateOnboarding *page) : OnboardingSection(page, 1)
{
    m_selectedPlanCaption = onboardingLabel(this);
    m_planText = onboardingLabel(this);
    column()->addWidget(m_selectedPlanCaption);
    column()->addWidget(animateOnPageLoad(m_planText, page->textOnPageLoadAnimation), 0, Qt::AlignLeading);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    auto *monthly = makeTile(this);
    auto *annual = makeTile(this);
    // Connected to clicked, not toggled: the setChecked in styleTile emits toggled when the state
    // changes and would call setAnnual again.
    connect(monthly, &QPushButton::clicked, this, [this] { setAnnual(false); });
    connect(annual, &QPushButton::clicked, this, [this] { setAnnual(true); });
    m_monthly = monthly;
    m_annual = annual;
    tiles->addWidget(monthly, 1);
    tiles->addWidget(annual, 1);
    column()->addLayout(tiles);

    auto *prices = new QHBoxLayout;
    prices->setSpacing(10);
    m_mainPrice = onboardingLabel(this);
    m_monthlyPrice = onboardingLabel(this);
    m_freeMonth = onboardingLabel(this);
    prices->addWidget(m_mainPrice, 0, Qt::AlignBaseline);
    prices->addWidget(m_monthlyPrice, 0, Qt::AlignBaseline);
    prices->addWidget(m_freeMonth, 0, Qt::AlignBaseline);
    prices->addStretch(1);
    column()->addLayout(prices);

    m_divider = onboardingDivider(this);
    // This colour does not come from the theme object, so it is set once here and applyLook leaves
    // the divider alone.
    fillBackground(m_divider, TesselTheme::planDivider());
    column()->addWidget(m_divider);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    for (int i = 0; i < int(m_features.size()); ++i) {
        // Created with an empty text, which FeatureItem shows as its default until applyLook at
        // the end of the constructor sets the real one.
        m_features[i] = new FeatureItem(wrapWithModel(model()->featureItemModels[i].get(), refreshRequest(page)),
                                        QString(), this);
        // Fills two columns row by row: item 3 goes to row 1, column 1, and item 4 starts row 2.
        grid->addWidget(m_features[i], i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column()->addLayout(grid);

    // This action runs through without suspending, so it captures plain this where the Payment
    // step's action holds a QPointer.
    m_continue = new TsButton(
        QString(),
        [this]() -> QCoro::Task<void> {
            goToStep(2);
            co_return;
        },
        onboardingButtonOptions(TesselTheme::of(page), 18), this);
    column()->addWidget(m_continue, 0, Qt::AlignTrailing);
    column()->addStretch(1);
    applyLook();
}

// Replaces the base action, so the step number given to the base constructor is not used. The
// navigation is launched detached, and the press ends without waiting for it.
QCoro::Task<void> PlanStep::back()
{
    launchDetached(pushNamed(this, QStringLiteral("PaymentPage")), QStringLiteral("push payment:"));
    co_return;
}

// Writes the choice through the page, then refreshes this section directly instead of relying on
// when the page does so.
void PlanStep::setAnnual(bool annual)
{
    const QPointer<CorporateOnboarding> wizard = page();
    safeSetState(wizard, [&] { wizard->model()->isAnnual = annual; });
    refresh(); // the tiles follow the tap at once
}

// Collects the price line as it reads: for prices "145" and "1595", monthly billing gives just
// "$145/mo", and annual gives "$1595/yr", "$145/mo" and the free-month text.
QStringList PlanStep::priceTexts() const
{
    QStringList texts;
    for (const QLabel *label : {m_mainPrice, m_monthlyPrice, m_freeMonth}) {
        // isHidden reports only a label's own hidden state. isVisible would also be false while
        // another step is in front, and the list would come out empty.
        if (!label->isHidden())
            texts.append(label->text());
    }
    return texts;
}

void PlanStep::applyLook()
{
    OnboardingSection::applyLook();
    const TesselTheme &theme = TesselTheme::of(this);
    m_selectedPlanCaption->setText(text(QStringLiteral("cx8bpco8")));
    TextStyleHelper::override(theme.labelLarge(), {.color = theme.secondaryText(), .fontWeight = QFont::DemiBold})
        .applyTo(m_selectedPlanCaption);
    TextStyleHelper::override(theme.headlineMedium(), {.fontWeight = QFont::Bold}).applyTo(m_planText);
    m_monthly->setText(text(QStringLiteral("k0e5sd5d")));
    m_monthly->setAccessibleName(m_monthly->text());
    m_annual->setText(text(QStringLiteral("tbnrq7iy")));
    m_annual->setAccessibleName(m_annual->text());
    TextStyleHelper::override(theme.headlineSmall(), {.fontWeight = QFont::Bold}).applyTo(m_mainPrice);
    TextStyleHelper::override(theme.titleMedium(), {.color = theme.secondary()}).applyTo(m_monthlyPrice);
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.secondaryText()}).applyTo(m_freeMonth);
    m_freeMonth->setText(text(QStringLiteral("n4p4h494")));
    for (int i = 0; i < int(m_features.size()); ++i) {
        m_features[i]->setText(text(QString::fromLatin1(kFeatureKeys[i])));
    }
    // The size 18 must be repeated here, as in the constructor; without it the button would fall
    // back to the default of 16.
    m_continue->setOptions(onboardingButtonOptions(theme, 18));
    m_continue->setText(text(QStringLiteral("uiw4gz0h")));
    m_continue->setAccessibleName(m_continue->text());
    refresh();
}

// Rewrites all that depends on the billing choice or the route's prices, and can run any number of
// times.
void PlanStep::refresh()
{
    const TesselTheme &theme = TesselTheme::of(this);
    const QString monthly = page()->selectedPlan().value_or(QString());
    const QString yearly = page()->selectedPlanYearly().value_or(QString());
    // value_or has turned an absent price into an empty one, so both cases show "Custom Plan";
    // otherwise the text appears as the route gave it.
    m_planText->setText(monthly.isEmpty() ? QStringLiteral("Custom Plan") : monthly);
    const bool annual = model()->isAnnual;
    styleTile(m_monthly, !annual, theme);
    styleTile(m_annual, annual, theme);
    const QString perMonth = QStringLiteral("$") + monthly + QStringLiteral("/mo");
    // Annual billing puts the yearly price first and the monthly one beside it. Monthly billing
    // moves the monthly price into the main label, so the second label is hidden below to avoid
    // showing it twice.
    m_mainPrice->setText(annual ? QStringLiteral("$") + yearly + QStringLiteral("/yr") : perMonth);
    m_monthlyPrice->setText(perMonth);
    m_monthlyPrice->setVisible(annual);
    m_freeMonth->setVisible(annual);
}
