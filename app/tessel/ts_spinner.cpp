/*
 * Paints a three-quarter arc whose starting angle comes from an endlessly looping animation. Each
 * new value only requests a repaint, and paintEvent reads the angle back. Showing the widget
 * starts the animation and hiding it stops it, so a hidden spinner costs no ticks.
 */
#include "ts_spinner.h"

#include "app_timings.h"
#include "internationalization.h"
#include "tessel_theme.h"

#include <QPainter>

TsSpinner::TsSpinner(int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
{
    setFixedSize(side, side);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setStartValue(0);
    m_turn.setEndValue(360);
    m_turn.setDuration(1000);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    applyLook();
}

void TsSpinner::applyLook()
{
    setAccessibleName(TsLocalizations::of(this).getText(QStringLiteral("je3phzzi")));
}

void TsSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor TsSpinner::color() const
{
    return m_color.isValid() ? m_color : TesselTheme::of(this).primary();
}

void TsSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the side but at least 2: side 23 gives 2.3, side 10 gives 2.
    const qreal stroke = std::max(2.0, m_side / 10.0);
    QPen pen(color(), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // A stroke is centred on its path, so half its width is kept free to avoid clipping at the
    // edges.
    const QRectF arcBox = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const int start = m_turn.currentValue().toInt();
    // The arc turns clockwise in left-to-right layouts and the other way when mirrored.
    const int direction = isRightToLeft() ? 1 : -1;
    painter.drawArc(arcBox, direction * start * 16, 270 * 16);
}

void TsSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without animations the angle stays where it is and the arc is drawn still.
    if (appTimings().animationsEnabled)
        m_turn.start();
}

void TsSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
}
