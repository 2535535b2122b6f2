/*
 * Draws a single-line label between side paddings and asks for the width of the whole text. The
 * minimum width holds only the paddings, so a layout may make the item narrower than its label,
 * and painting then shortens the text to the width at hand.
 */
#include "nav_item492b63a8.h"

#include "tessel/tessel_theme.h"

#include <QPainter>

namespace {
constexpr int kHeight = 38;
constexpr int kPadding = 12;
} // namespace

NavItem492b63a8::NavItem492b63a8(NavItem492b63a8Model *model, QString text, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<NavItem492b63a8Model>(this, model))
    , m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavItem492b63a8::setText(const QString &text)
{
    m_text = text;
    // The size hint is measured from the text, so the layout must be told as well as the painting.
    updateGeometry();
    update();
}

QSize NavItem492b63a8::sizeHint() const
{
    const QFont font = TesselTheme::of(this).bodyMedium().font;
    return {QFontMetrics(font).horizontalAdvance(m_text) + 2 * kPadding, kHeight};
}

QSize NavItem492b63a8::minimumSizeHint() const
{
    return {2 * kPadding, kHeight};
}

void NavItem492b63a8::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TesselTheme &theme = TesselTheme::of(this);
    const TsTextStyle style = theme.bodyMedium();
    painter.setFont(style.font);
    painter.setPen(theme.secondaryText());
    const QRect box = rect().adjusted(kPadding, 0, -kPadding, 0);
    const QString shown = QFontMetrics(style.font).elidedText(m_text, Qt::ElideRight, box.width());
    // The side is picked from the layout direction here, and AlignAbsolute keeps Qt from flipping
    // it again.
    painter.drawText(box,
                     Qt::AlignVCenter | Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft)
                         | Qt::TextSingleLine,
                     shown);
}
