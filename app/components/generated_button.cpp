/*
 * Paints and operates the design system's buttons without a native style. Subclasses supply a Look
 * of colours, insets, border and optional fixed size; the base asks for it afresh at each
 * measuring and painting, so nothing from the theme is cached here. Clicks come from a mouse
 * release inside the button or from the keyboard. DesignSystemButton derives its look from a
 * variant and a size name, while ChipButton fixes the size and leaves fill and label colour to
 * whoever calls chipLook.
 */
#include "generated_button.h"

#include "tessel/tessel_util.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double labelLineHeight = 1.4;
} // namespace

GeneratedButton::GeneratedButton(QString label, QWidget *parent) : QWidget(parent), m_label(std::move(label))
{
    setAccessibleName(m_label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Never lower than its label and insets: a layout short of room takes from elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QFont GeneratedButton::labelFont(const Look &look) const
{
    QFont font = TesselTheme::of(this).labelMedium().font;
    if (look.labelPixelSize)
        font.setPixelSize(*look.labelPixelSize);
    return font;
}

void GeneratedButton::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    // The hint depends on the label's width, so the layout has to measure again as well as
    // repaint.
    updateGeometry();
    update();
}

QSize GeneratedButton::sizeHint() const
{
    const Look current = look();
    // A fixed size wins over label and insets.
    if (current.fixedSize)
        return *current.fixedSize;
    const QFont font = labelFont(current);
    // Needs a font sized in pixels, as pixelSize() is -1 otherwise. With 12 pixels the line is
    // 16.8, rounded up to 17, and insets of 16 above and below give a height of 49.
    const int lineHeight = int(std::ceil(font.pixelSize() * labelLineHeight));
    return {QFontMetrics(font).horizontalAdvance(m_label) + current.insets.left() + current.insets.right(),
            lineHeight + current.insets.top() + current.insets.bottom()};
}

void GeneratedButton::paintEvent(QPaintEvent *)
{
    const Look current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box shrinks by half the border: at width 1 it moves in
    // by 0.5 and the whole stroke stays within the widget.
    const qreal half = current.borderWidth / 2.0;
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), current.cornerRadius, current.cornerRadius);
    painter.fillPath(box, current.fill);
    if (current.borderWidth > 0)
        painter.strokePath(box, QPen(current.border, current.borderWidth));
    // insets.left() is the inset on the side where reading starts, so right to left swaps the two.
    const bool mirrored = isRightToLeft();
    const QRect inner = rect().adjusted(mirrored ? current.insets.right() : current.insets.left(), 0,
                                        -(mirrored ? current.insets.left() : current.insets.right()), 0);
    // Set after the box is drawn, so only the label is cut. With a fixed size the insets are
    // ignored and the label may use the whole width.
    painter.setClipRect(current.fixedSize ? rect() : inner);
    painter.setFont(labelFont(current));
    // A painter takes the application's direction; a button set to its own (a price
    // chip kept left to right in Arabic) lays its label out in that one.
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(current.labelColor);
    // Cut at the edge rather than wrapped or elided: centred, overflow clipped.
    const QRect text = current.fixedSize ? rect() : inner;
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_label);
}

void GeneratedButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void GeneratedButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent widget.
    QWidget::keyPressEvent(event);
}

DesignSystemButton::DesignSystemButton(QString label, QString variant, QString size, std::optional<int> labelPixelSize,
                                       QWidget *parent)
    : GeneratedButton(std::move(label), parent)
    , m_variant(std::move(variant))
    , m_size(std::move(size))
    , m_labelPixelSize(labelPixelSize)
{
}

GeneratedButton::Look DesignSystemButton::lookFor(const TesselTheme &theme, const QString &variant, const QString &size)
{
    Look look;
    // Empty and unknown variants both end up as primary.
    const QString v = valueOrDefault(variant, QStringLiteral("primary"));
    if (v == QLatin1String("secondary")) {
        look.fill = theme.secondary();
        look.labelColor = theme.onSecondary();
    } else if (v == QLatin1String("outline")) {
        look.fill = Qt::transparent;
        look.labelColor = theme.primaryText();
        look.border = theme.alternate();
        look.borderWidth = 1;
    } else if (v == QLatin1String("ghost")) {
        look.fill = Qt::transparent;
        look.labelColor = theme.primary();
    } else if (v == QLatin1String("destructive")) {
        look.fill = theme.error();
        look.labelColor = theme.onError();
    } else {
        look.fill = theme.primary();
        look.labelColor = theme.onPrimary();
    }
    if (look.borderWidth == 0)
        look.border = Qt::transparent;
    // Empty means large, but an unrecognised name, "medium" included, gets the middle insets of
    // the last branch.
    const QString s = valueOrDefault(size, QStringLiteral("large"));
    if (s == QLatin1String("small")) {
        look.insets = QMargins(16, 4, 16, 4);
        look.cornerRadius = 0;
    } else if (s == QLatin1String("large")) {
        look.insets = QMargins(32, 16, 32, 16);
        look.cornerRadius = 8;
    } else {
        look.insets = QMargins(24, 8, 24, 8);
        look.cornerRadius = 8;
    }
    return look;
}

GeneratedButton::Look DesignSystemButton::look() const
{
    Look current = lookFor(TesselTheme::of(this), m_variant, m_size);
    // Added here because lookFor takes no pixel size; when it is empty, labelFont keeps the
    // theme's size.
    current.labelPixelSize = m_labelPixelSize;
    return current;
}

ChipButton::ChipButton(const QString &label, QWidget *parent)
    : GeneratedButton(valueOrDefault(label, QStringLiteral("$145/mo")), parent)
{
    // Must agree with fixedSize in chipLook, which makes painting ignore the insets.
    setFixedSize(100, 30);
}

GeneratedButton::Look ChipButton::chipLook(const QColor &fill, const QColor &labelColor, const TesselTheme &theme)
{
    Look look;
    look.fill = fill;
    look.labelColor = labelColor;
    look.border = theme.alternate();
    look.borderWidth = 1;
    look.fixedSize = QSize(100, 30);
    return look;
}
