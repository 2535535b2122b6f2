/*
 * Gives the profile cards their shared frame, text styles and button options. A derived card fills
 * the column made here and calls the style helpers from its applyLook(), so they run again with
 * the new theme; the frame looks its theme up at each paint.
 */
#include "profile_section_card.h"

#include "components/toggle_switch/toggle_switch.h"
#include "tessel/tessel_theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 20;
constexpr int kRadius = 12;
constexpr int kTitleHeight = 25;
} // namespace

ProfileSectionCard::ProfileSectionCard(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_column->setSpacing(12);
}

void ProfileSectionCard::styleTitle(QLabel *title, const TesselTheme &theme, const QColor &color)
{
    TextStyleHelper::override(theme.titleMedium(), {.color = color, .fontWeight = QFont::Bold}).applyTo(title);
    title->setFixedHeight(kTitleHeight);
}

void ProfileSectionCard::styleExplanation(QLabel *text, const TesselTheme &theme)
{
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.info(), .fontWeight = QFont::DemiBold}).applyTo(text);
    text->setWordWrap(true);
}

TsButtonOptions ProfileSectionCard::buttonOptions(const TesselTheme &theme, int height, std::optional<int> width)
{
    TsButtonOptions options;
    options.textStyle = theme.titleSmall();
    // Replaces the colour that came with the theme's text style, so it must follow the line above.
    options.textStyle.color = Qt::white;
    options.color = theme.primary();
    options.height = height;
    // Left empty, no width is set here, as for "Add"; Edit and Save pass 70.
    options.width = width;
    options.padding = QMargins(16, 0, 16, 0);
    options.borderRadius = 8;
    return options;
}

void ProfileSectionCard::paintEvent(QPaintEvent *)
{
    const TesselTheme &theme = TesselTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.alternate(), 1));
    painter.setBrush(theme.secondaryBackground());
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border inside the
    // widget: at a width of 200 the path runs from 0.5 to 199.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

QCheckBox *makeCardSwitch(QWidget *parent)
{
    return new ToggleSwitch(parent);
}
