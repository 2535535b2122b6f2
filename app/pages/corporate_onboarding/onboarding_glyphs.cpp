/*
 * Draws the wizard's marks as pixmaps. Both shapes are described on one 24-unit grid, and onGrid
 * scales that grid to the requested size and screen density.
 */
#include "onboarding_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A pixmap whose painter draws on a 24 x 24 grid.
template<class Draw>
QPixmap onGrid(int size, qreal devicePixelRatio, Draw draw)
{
    // The pixmap is allocated in device pixels but painted in logical ones. Size 16 at ratio 2
    // gives 32 x 32 pixels, and the scale 16 / 24 makes grid point 24 land on logical 16, the far
    // edge.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    draw(painter);
    return pixmap;
}

} // namespace

QPixmap checkCirclePixmap(int size, const QColor &color, qreal devicePixelRatio)
{
    return onGrid(size, devicePixelRatio, [&](QPainter &painter) {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 10, 10);
        painter.fillPath(disc, color);
        // Clear mode erases what the stroke covers, so the check becomes a transparent gap and the
        // pen's black never shows.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({{7, 12.5}, {10.5, 16}, {17, 9}}));
    });
}

QPixmap lockPixmap(int size, const QColor &color, qreal devicePixelRatio)
{
    return onGrid(size, devicePixelRatio, [&](QPainter &painter) {
        painter.setPen(QPen(color, 2.2));
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half circle, ending
        // at y = 8 where the two lines take over.
        painter.drawArc(QRectF(8, 3, 8, 10), 0, 180 * 16);
        painter.drawLine(QPointF(8, 8), QPointF(8, 11));
        painter.drawLine(QPointF(16, 8), QPointF(16, 11));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(5, 10.5, 14, 11), 2, 2);
    });
}
