/*
 * Draws a push button by hand and swaps its content for a spinner while a press is being handled.
 * A click reaches press(), which passes the handler to startGuardedPress along with a callback to
 * setLoading(); while m_loading is set, further presses are dropped. The size hint measures the
 * label at its full size, whereas painting shrinks or elides it to fit the width actually given.
 * Both read m_options, so setOptions() has to refresh the geometry as well as the picture.
 */
#include "ts_button.h"

#include "ts_focus.h"
#include "ts_spinner.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int minimumLabelSize = 12;
constexpr int spinnerSide = 23;
constexpr int iconSide = 20;
} // namespace

TsButton::TsButton(const QString &text, AsyncPressHandler onPressed, TsButtonOptions options,
                   QWidget *parent, QIcon icon)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
    , m_options(std::move(options))
    , m_spinner(new TsSpinner(spinnerSide, this))
{
    setText(text);
    setIcon(icon);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_spinner->setColor(foreground());
    m_spinner->hide();
    setFixedHeight(m_options.height);
    if (m_options.width)
        setFixedWidth(*m_options.width);
    connect(this, &QAbstractButton::clicked, this, &TsButton::press);
}

// Hiding the label affects only measuring and drawing; text() still supplies the accessible name
// and the description given to the press.
QString TsButton::shownText() const
{
    return m_options.labelHidden ? QString() : text();
}

QColor TsButton::foreground() const
{
    return m_options.textStyle.color.isValid() ? m_options.textStyle.color : QColor(Qt::white);
}

int TsButton::labelBaseSize() const
{
    // A font sized in points reports a pixel size of -1, which becomes 12 here, so fittedLabel()
    // has at least one size to try.
    return std::max(m_options.textStyle.font.pixelSize(), minimumLabelSize);
}

int TsButton::textWidth() const
{
    QFont font = m_options.textStyle.font;
    font.setPixelSize(labelBaseSize());
    return QFontMetrics(font).horizontalAdvance(shownText());
}

QSize TsButton::sizeHint() const
{
    // The spinner takes the label's width, so a press never changes the button's size.
    int width = m_options.width.value_or(0);
    if (!m_options.width) {
        width = m_options.padding.left() + m_options.padding.right() + textWidth();
        if (!icon().isNull())
            width += iconSide + m_options.iconPadding.left() + m_options.iconPadding.right();
    }
    return {width, m_options.height};
}

// Tries whole pixel sizes downwards until the label fits, and elides only at the smallest. With a
// 14 pixel font that means 14, 13, 12, then an ellipsis at 12.
TsButton::FittedLabel TsButton::fittedLabel() const
{
    const QString label = shownText();
    int available = width() - m_options.padding.left() - m_options.padding.right();
    if (!icon().isNull())
        available -= iconSide + m_options.iconPadding.left() + m_options.iconPadding.right();
    QFont font = m_options.textStyle.font;
    for (int size = labelBaseSize(); size >= minimumLabelSize; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(label) <= available)
            return {size, label};
    }
    font.setPixelSize(minimumLabelSize);
    return {minimumLabelSize, QFontMetrics(font).elidedText(label, Qt::ElideRight, std::max(available, 0))};
}

void TsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom strip is kept for the shadow, at most 4 pixels: height 40 with elevation 10
    // leaves a box 36 high, whose radius is capped at 18.
    const qreal lift = std::min<qreal>(m_options.elevation, 4.0);
    QRectF box = QRectF(rect()).adjusted(0, 0, 0, -lift);
    const qreal radius = std::min<qreal>(m_options.borderRadius, box.height() / 2);
    if (lift > 0) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, lift), radius, radius);
        painter.fillPath(shadow, QColor(0, 0, 0, 40));
    }
    QPainterPath outline;
    const qreal border = m_options.borderSide ? m_options.borderSide->widthF() : 0;
    // A stroke is centred on its path, so insetting by half the border keeps all of it inside the
    // box.
    outline.addRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius, radius);
    painter.fillPath(outline, m_options.color);
    if (m_options.borderSide && border > 0)
        painter.strokePath(outline, *m_options.borderSide);
    if (isDown()) // the toolkit's press highlight
        painter.fillPath(outline, QColor(255, 255, 255, 40));
    if (showsFocusFrame(this))
        painter.fillPath(outline, QColor(0, 0, 0, 20));
    if (m_loading)
        return;

    QRect content = rect().adjusted(m_options.padding.left(), 0, -m_options.padding.right(), -int(lift));
    if (!icon().isNull()) {
        QRect iconBox(0, 0, iconSide, iconSide);
        // The icon leads the text, so right to left it sits at the right edge, still using the
        // left padding as its outer gap. QRect::right() is the last pixel inside, hence the +1:
        // for content 0 to 99 without padding, the icon starts at 80.
        const int startX = isRightToLeft() ? content.right() - m_options.iconPadding.left() - iconSide + 1
                                            : content.left() + m_options.iconPadding.left();
        iconBox.moveTopLeft({startX, content.center().y() - iconSide / 2});
        icon().paint(&painter, iconBox);
        const int taken = iconSide + m_options.iconPadding.left() + m_options.iconPadding.right();
        content = isRightToLeft() ? content.adjusted(0, 0, -taken, 0) : content.adjusted(taken, 0, 0, 0);
    }
    const FittedLabel label = fittedLabel();
    if (label.text.isEmpty())
        return;
    QFont font = m_options.textStyle.font;
    font.setPixelSize(label.pixelSize);
    painter.setFont(font);
    painter.setPen(foreground());
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, label.text);
}

void TsButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Centred on the box above the shadow strip: height 44 with elevation 4 gives (44 - 4 - 23) /
    // 2 = 8.
    m_spinner->move((width() - spinnerSide) / 2, (height() - int(std::min(m_options.elevation, 4.0)) - spinnerSide) / 2);
}

void TsButton::press()
{
    if (m_loading)
        return;
    startGuardedPress(this, m_onPressed, [this](bool loading) { setLoading(loading); },
                      QStringLiteral("Button \"%1\"").arg(text()));
}

void TsButton::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    update();
}

void TsButton::setOptions(const TsButtonOptions &options)
{
    m_options = options;
    m_spinner->setColor(foreground());
    setFixedHeight(m_options.height);
    if (m_options.width) {
        setFixedWidth(*m_options.width);
    } else {
        // Undoes an earlier setFixedWidth(), which pins both minimum and maximum; otherwise the
        // old width would outlast the option.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    updateGeometry();
    update();
}
