#include "pane_status_bar.h"

#include "tessel/tessel_theme.h"

#include <QPainter>

PaneStatusBar::PaneStatusBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaneStatusBar::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PaneStatusBar::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void PaneStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(QPen(TesselTheme::paneStatusRim(), 0.5));
    painter.setBrush(m_color);
    const QRectF pill = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}
