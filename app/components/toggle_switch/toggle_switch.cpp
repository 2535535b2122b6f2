/*
 * Paints a check box as a switch. The checked state and the layout direction are read afresh at
 * each paint, so the track colour and the knob's side follow them without any state kept here.
 */
#include "toggle_switch.h"

#include "tessel/ts_focus.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setColors(const QColor &on, const QColor &off, const QColor &knob)
{
    m_on = on;
    m_off = off;
    m_knob = knob;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? m_on : m_off);
    painter.drawRoundedRect(track, radius, radius);
    // On puts the knob at the end side: the right, or the left in right to left.
    const bool atRight = isChecked() != isRightToLeft();
    // At 44 by 24 the track spans 1 to 43 across and is 22 high, so the knob is 18 wide and starts
    // at x = 23 on the right or x = 3 on the left.
    const qreal knob = track.height() - 4;
    const qreal x = atRight ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(m_knob);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (showsFocusFrame(this)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
}
