/*
 * Draws a square button from its Configuration and turns clicks into runs of the asynchronous
 * handler. setConfiguration fixes the size, copies the icon that paintEvent uses and asks for a
 * repaint. The clicked signal leads to press, which drops the click while m_loading says that a
 * run is still going.
 */
#include "tessel_icon_button.h"

#include "ts_focus.h"
#include "ts_label.h"

#include <QPainter>
#include <QPainterPath>

TesselIconButton::TesselIconButton(Configuration configuration, AsyncPressHandler onPressed,
                                   const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
{
    setAccessibleName(accessibleName);
    setToolTip(plainToolTip(accessibleName));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setConfiguration(std::move(configuration));
    connect(this, &QAbstractButton::clicked, this, &TesselIconButton::press);
}

void TesselIconButton::setConfiguration(Configuration configuration)
{
    m_configuration = std::move(configuration);
    setFixedSize(m_configuration.buttonSize, m_configuration.buttonSize);
    _updateIcon();
}

void TesselIconButton::_updateIcon()
{
    m_effectiveIcon = m_configuration.icon;
    update();
}

void TesselIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = m_configuration.borderWidth.value_or(0);
    QPainterPath square;
    // A stroke is centred on its path, so the path moves in by half the border: with a border of 2
    // it runs 1 inside the edge and the stroke covers 0 to 2.
    square.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2),
                          m_configuration.borderRadius, m_configuration.borderRadius);
    painter.fillPath(square, m_configuration.fillColor);
    if (border > 0)
        painter.strokePath(square, QPen(m_configuration.borderColor.value_or(Qt::transparent), border));
    if (isDown() || underMouse())
        painter.fillPath(square, QColor(128, 128, 128, isDown() ? 60 : 25)); // the toolkit's highlight
    if (showsFocusFrame(this))
        painter.fillPath(square, QColor(128, 128, 128, 30));
    const int side = m_effectiveIcon.size;
    // An icon of 24 in a button of 40 starts at 8; dividing by 2.0 keeps the half pixel of an odd
    // difference.
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    paintGlyph(painter, box, m_effectiveIcon.glyph, m_effectiveIcon.color, isRightToLeft());
}

void TesselIconButton::press()
{
    if (m_loading)
        return;
    startGuardedPress(this, m_onPressed,
                      [this](bool loading) {
                          // This callback is the one place that changes m_loading, the flag
                          // press() tests.
                          m_loading = loading;
                          update();
                      },
                      QStringLiteral("Icon button \"%1\"").arg(accessibleName()));
}
