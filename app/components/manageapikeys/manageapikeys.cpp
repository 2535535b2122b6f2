/*
 * Draws a framed row with an icon and a label of up to two lines. The size hints tell the layout
 * what the label would like and how far it may shrink; painting then breaks the text for the width
 * it really got. Icon and text swap sides in a right-to-left layout.
 */
#include "manageapikeys.h"

#include "tessel/tessel_theme.h"

#include <QPainter>
#include <QTextLayout>

namespace {
constexpr int kPadding = 10;
constexpr int kIconSize = 20;
constexpr int kGap = 8;
constexpr int kHeight = 48; // room for the label's two lines
} // namespace

Manageapikeys::Manageapikeys(ManageapikeysModel *model, TsGlyph icon, QString text, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<ManageapikeysModel>(this, model))
    , m_icon(icon)
    , m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Manageapikeys::setText(const QString &text)
{
    m_text = text;
    // The preferred width depends on the text, so the layout has to ask for it again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

// Breaks the text at word boundaries, or inside a word that is too long for the line. The loop
// ends early when the text fits on one line.
QStringList Manageapikeys::labelLines(int width) const
{
    const QFont font = TesselTheme::of(this).bodyMedium().font;
    const QFontMetrics metrics(font);
    QTextLayout layout(m_text, font);
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // In a very narrow widget the room left beside the icon can be zero or negative, so the
        // line gets at least one pixel.
        line.setLineWidth(std::max(1, width));
        if (lines.size() == 1) // the second line takes the rest of the text
            lines.append(metrics.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width));
        else
            lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize Manageapikeys::sizeHint() const
{
    const QFont font = TesselTheme::of(this).bodyMedium().font;
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_text);
    return {2 * kPadding + kIconSize + kGap + textWidth, kHeight};
}

QSize Manageapikeys::minimumSizeHint() const
{
    // Leaves the label out, so a layout may squeeze the item below its text width; wrapping and
    // the ellipsis absorb the loss.
    return {2 * kPadding + kIconSize + kGap, kHeight};
}

void Manageapikeys::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TesselTheme &theme = TesselTheme::of(this);
    painter.setPen(QPen(theme.secondary(), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the middle of the one-pixel pen on pixel centres, which keeps the
    // frame sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const bool rtl = isRightToLeft();
    const QRect inner = rect().adjusted(kPadding, kPadding / 2, -kPadding, -kPadding / 2);
    // QRect::right() is the last pixel inside, hence the + 1: in a 200-pixel-wide widget inner
    // ends at 189 and the icon covers 170 to 189.
    const QRect iconBox(rtl ? inner.right() - kIconSize + 1 : inner.left(), inner.center().y() - kIconSize / 2,
                        kIconSize, kIconSize);
    paintGlyph(painter, iconBox, m_icon, theme.secondaryText(), rtl);

    const TsTextStyle style = theme.bodyMedium();
    painter.setFont(style.font);
    painter.setPen(theme.secondaryText());
    QRect textBox = inner.adjusted(rtl ? 0 : kIconSize + kGap, 0, rtl ? -(kIconSize + kGap) : 0, 0);
    const QStringList lines = labelLines(textBox.width());
    const int lineHeight = QFontMetrics(style.font).lineSpacing();
    // Centres the block of lines: with a line height of 18, two lines start 18 above the middle
    // and one line starts 9 above it.
    int top = textBox.center().y() - int(lines.size()) * lineHeight / 2;
    // AlignAbsolute stops Qt from mirroring left and right a second time, since the side is
    // already chosen by rtl.
    const Qt::Alignment leading = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    for (const QString &line : lines) {
        painter.drawText(QRect(textBox.left(), top, textBox.width(), lineHeight),
                         leading | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}
