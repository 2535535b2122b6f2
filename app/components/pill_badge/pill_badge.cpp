/*
 * Paints a rounded chip from a Look, whose functions are asked for colour and text style at each
 * paint, so a theme change needs only a repaint. Without an icon the label is simply centred; with
 * one, icon and label are centred as a group.
 */
#include "pill_badge.h"

#include "tessel/tessel_theme.h"

#include <QPainter>

namespace {
constexpr int kIconSize = 16;
constexpr int kGap = 5;
constexpr int kTextMargin = 8;
} // namespace

// The look's fill and textStyle must hold functions, because painting calls them without a check.
PillBadge::PillBadge(Look look, QString text, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillBadge::setText(const QString &text)
{
    m_text = text;
    // The size hint comes from the look, not from the text, so no new layout is needed.
    update();
}

void PillBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TesselTheme &theme = TesselTheme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.fill(theme));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);

    const TsTextStyle style = m_look.textStyle(theme);
    const QFontMetrics metrics(style.font);
    painter.setFont(style.font);
    painter.setPen(Qt::white);
    if (!m_look.icon) {
        const QRect box = rect().adjusted(kTextMargin, 0, -kTextMargin, 0);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(m_text, Qt::ElideRight, box.width()));
        return;
    }
    // The 12 leaves 6 pixels at each end when the text takes all its room.
    const int textRoom = width() - 12 - kIconSize - kGap;
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, textRoom);
    const int textWidth = metrics.horizontalAdvance(shown);
    // At width 130 with a text 60 wide, left is (130 - 16 - 5 - 60) / 2 = 24: the icon starts at
    // 24 and the text at 45. From right to left the icon starts at 90 and the text at 24.
    const int left = (width() - kIconSize - kGap - textWidth) / 2;
    const bool rtl = isRightToLeft();
    // Icon first in reading order: on the left in English, on the right in Arabic.
    const QRect iconBox(rtl ? width() - left - kIconSize : left, (height() - kIconSize) / 2, kIconSize, kIconSize);
    const QRect textBox(rtl ? left : left + kIconSize + kGap, 0, textWidth, height());
    paintGlyph(painter, iconBox, *m_look.icon, Qt::white, rtl);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
}
