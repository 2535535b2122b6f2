/*
 * Paints a ring with a label in its centre and animates the coloured part of it. The animation
 * writes m_fraction and asks for a repaint, and paintEvent turns that fraction into an arc, so
 * painting itself changes no state. The first showEvent starts the animation, and later shows
 * leave the ring as it is.
 */
#include "pages/auth_gate/auth_gate_ring.h"

#include "tessel/tessel_theme.h"

#include <QPainter>

AuthGateRing::AuthGateRing(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    // The pen is centred on the circle's edge, so half a stroke sticks out on each side: 2 * 60 +
    // 12 = 132 pixels square.
    setFixedSize(2 * kRadius + kStroke, 2 * kRadius + kStroke);
    m_drawIn.setStartValue(0.0);
    m_drawIn.setEndValue(kPercent);
    m_drawIn.setDuration(kDrawInMs);
    m_drawIn.setEasingCurve(QEasingCurve::Linear);
    connect(&m_drawIn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fraction = value.toDouble();
        update();
    });
}

void AuthGateRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_drawIn.start();
}

void AuthGateRing::setLabel(const QString &label)
{
    m_label = label;
    update();
}

void AuthGateRing::paintEvent(QPaintEvent *)
{
    const TesselTheme &theme = TesselTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(kStroke / 2.0, kStroke / 2.0, 2 * kRadius, 2 * kRadius);
    QPen track(theme.accent4(), kStroke, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.drawEllipse(circle);
    QPen progress(theme.primary(), kStroke, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(progress);
    // From the top, clockwise (counter-clockwise when mirrored).
    const int span = int(m_fraction * 360 * 16);
    // QPainter counts arc angles in sixteenths of a degree, positive being counter-clockwise: a
    // fraction of 0.5 gives 0.5 * 360 * 16 = 2880, half a turn.
    painter.drawArc(circle, 90 * 16, isRightToLeft() ? span : -span);
    const TsTextStyle style = theme.headlineSmall();
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}
