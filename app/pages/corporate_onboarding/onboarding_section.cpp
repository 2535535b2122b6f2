/*
 * Holds what the wizard's steps share: styling helpers and the base class with the back arrow, the
 * content column and access to the page's model. A derived step adds its widgets to column() below
 * the arrow, and its applyLook calls the base one to recolour the arrow. Step changes go through
 * goToStep, which writes currentStep inside safeSetState on the page.
 */
#include "onboarding_section.h"

#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/ts_back_button.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QVBoxLayout>

TsButtonOptions onboardingButtonOptions(const TesselTheme &theme, int fontSize)
{
    TsButtonOptions options;
    options.textStyle = TextStyleHelper::override(theme.titleSmall(),
                                                  {.color = QColor(Qt::white), .fontSize = double(fontSize)});
    options.height = 40;
    options.padding = QMargins(24, 0, 24, 0);
    options.color = TesselTheme::brandBlue();
    options.borderRadius = 8;
    return options;
}

QLabel *onboardingLabel(QWidget *parent, bool wrap)
{
    auto *label = new TsLabel(parent);
    label->setWordWrap(wrap);
    return label;
}

// Auto-fill paints with the palette's Window colour. The widget's own palette is copied and
// changed in that one role, so its other colours stay.
void fillBackground(QWidget *widget, const QColor &color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QWidget *onboardingDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    return line;
}

OnboardingSection::OnboardingSection(CorporateOnboarding *page, int backToStep)
    : m_page(page)
    , m_backToStep(backToStep)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(24, 16, 24, 24);
    m_column->setSpacing(16);
    const QPointer<OnboardingSection> self(this);
    const TsBackButton::Look look = [](const TesselTheme &theme) {
        TesselIconButton::Configuration arrow;
        arrow.icon = {TsGlyph::ArrowBack, 24, theme.primaryText()};
        return arrow;
    };
    // The action calls the virtual back(), so a step can override where its arrow leads without
    // touching the button.
    m_back = new TsBackButton(
        look,
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->back();
        },
        this);
    m_column->addWidget(m_back, 0, Qt::AlignLeading | Qt::AlignTop);
}

CorporateOnboardingModel *OnboardingSection::model() const
{
    return m_page->model();
}

QString OnboardingSection::text(const QString &key) const
{
    return TsLocalizations::of(this).getText(key);
}

void OnboardingSection::goToStep(int step)
{
    const QPointer<CorporateOnboarding> page = m_page;
    // The lambda uses page without a check of its own; it relies on safeSetState not running it
    // once the page has gone.
    safeSetState(page, [&] { page->model()->currentStep = step; });
}

QCoro::Task<void> OnboardingSection::back()
{
    goToStep(m_backToStep);
    // Makes this function a coroutine, as its return type needs; the step change itself waits for
    // nothing.
    co_return;
}

void OnboardingSection::applyLook()
{
    TesselIconButton::Configuration look = m_back->configuration();
    // Only the colour is replaced; the arrow's glyph and size stay as the constructor's look gave
    // them.
    look.icon.color = TesselTheme::of(this).primaryText();
    m_back->setConfiguration(look);
}
