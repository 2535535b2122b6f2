/*
 * Draws each glyph as strokes and fills on a 24 x 24 grid and maps that grid onto the box asked
 * for. paintGlyph sets the transform, the pen and an empty brush before it calls drawOnGrid, which
 * relies on all three: strokes use the pen, and fills take the pen's colour. glyphPixmap sends an
 * icon down the same path onto a pixmap.
 */
#include "ts_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

bool isDirectional(TsGlyph glyph)
{
    // Media controls (play, volume) keep their shape in either reading direction.
    return glyph == TsGlyph::ArrowBack;
}

namespace {
// Each glyph on a 24 x 24 grid, as the stroked and the filled parts.
void drawOnGrid(QPainter &p, TsGlyph glyph)
{
    QPainterPath fill;
    switch (glyph) {
    case TsGlyph::None:
        return;
    case TsGlyph::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        return;
    case TsGlyph::Edit:
        fill.moveTo(4, 20);
        fill.lineTo(4, 16.5);
        fill.lineTo(15.5, 5);
        fill.lineTo(19, 8.5);
        fill.lineTo(7.5, 20);
        fill.closeSubpath();
        // With no brush set, drawPath strokes only the outline, so the pencil stays hollow despite
        // the path's name.
        p.drawPath(fill);
        return;
    case TsGlyph::ArrowDropDown:
        fill.moveTo(7, 10);
        fill.lineTo(17, 10);
        fill.lineTo(12, 15);
        fill.closeSubpath();
        // fillPath takes its colour explicitly because the painter's brush is empty; it adds no
        // outline, so the shape keeps its exact corners.
        p.fillPath(fill, p.pen().color());
        return;
    case TsGlyph::ArrowBack:
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
        return;
    case TsGlyph::Play:
        fill.moveTo(8, 5);
        fill.lineTo(19, 12);
        fill.lineTo(8, 19);
        fill.closeSubpath();
        p.fillPath(fill, p.pen().color());
        return;
    case TsGlyph::Pause:
        p.fillRect(QRectF(6, 5, 4, 14), p.pen().color());
        p.fillRect(QRectF(14, 5, 4, 14), p.pen().color());
        return;
    case TsGlyph::VolumeUp:
    case TsGlyph::VolumeOff:
        // Both volume glyphs share this speaker body; only the waves or the cross to its right
        // differ.
        fill.moveTo(3, 9);
        fill.lineTo(7, 9);
        fill.lineTo(12, 4);
        fill.lineTo(12, 20);
        fill.lineTo(7, 15);
        fill.lineTo(3, 15);
        fill.closeSubpath();
        p.fillPath(fill, p.pen().color());
        if (glyph == TsGlyph::VolumeUp) {
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
            // from -60 over 120 degrees gives a wave centred on the right.
            p.drawArc(QRectF(9, 7, 7, 10), -60 * 16, 120 * 16);
            p.drawArc(QRectF(8, 4, 12, 16), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(15, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(15, 15));
        }
        return;
    case TsGlyph::Fullscreen:
        p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
        p.drawPolyline(QPolygonF({{20, 15}, {20, 20}, {15, 20}}));
        p.drawPolyline(QPolygonF({{9, 20}, {4, 20}, {4, 15}}));
        return;
    case TsGlyph::Delete:
        p.drawRect(QRectF(6.5, 7, 11, 13));
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawPolyline(QPolygonF({{9, 7}, {9, 4}, {15, 4}, {15, 7}}));
        return;
    case TsGlyph::StarOutline: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart alternate between the tips (9.5) and the notches (4).
            // The first angle is -90 degrees, so point 0 is the top tip at (12, 3).
            const double radius = i % 2 == 0 ? 9.5 : 4;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
        }
        p.drawPolygon(star);
        return;
    }
    case TsGlyph::History:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawPolyline(QPolygonF({{12, 7.5}, {12, 12}, {15, 14}}));
        return;
    case TsGlyph::Check:
        p.drawPolyline(QPolygonF({{5, 12.5}, {10, 17.5}, {19, 7}}));
        return;
    case TsGlyph::Account:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 10), 3, 3);
        // The arc from 30 to 150 degrees is the top of its ellipse: the shoulders below the head.
        p.drawArc(QRectF(6.5, 14.5, 11, 8), 30 * 16, 120 * 16);
        return;
    case TsGlyph::Key:
        p.drawEllipse(QPointF(7.5, 12), 4, 4);
        p.drawPolyline(QPolygonF({{11.5, 12}, {21, 12}, {21, 15.5}}));
        p.drawLine(QPointF(17.5, 12), QPointF(17.5, 15));
        return;
    case TsGlyph::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        return;
    case TsGlyph::Refresh:
        // The arc starts at 60 degrees and runs 300, leaving a gap at the upper right; the filled
        // arrowhead sits on its starting end, near (15.5, 6).
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 300 * 16);
        fill.moveTo(13, 2.5);
        fill.lineTo(18.5, 5.5);
        fill.lineTo(13.5, 9.5);
        fill.closeSubpath();
        p.fillPath(fill, p.pen().color());
        return;
    case TsGlyph::Visibility:
    case TsGlyph::VisibilityOff:
        fill.moveTo(2, 12);
        // A quadratic curve reaches only halfway to its control point: the lids peak at y = 7 and
        // y = 17, not at 2 and 22.
        fill.quadTo(12, 2, 22, 12);
        fill.quadTo(12, 22, 2, 12);
        p.drawPath(fill);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == TsGlyph::VisibilityOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        return;
    case TsGlyph::CheckCircle: { // a filled disc with the check cut out of it
        fill.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath tick;
        tick.moveTo(7, 12.5);
        tick.lineTo(10.5, 16);
        tick.lineTo(17, 9);
        // The stroker turns the open tick into an area 2.4 wide that can be subtracted from the
        // disc, so the background shows through the check.
        const QPainterPathStroker cut(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(fill.subtracted(cut.createStroke(tick)), p.pen().color());
        return;
    }
    case TsGlyph::Lock:
        // The shackle needs a slightly thicker pen; paintGlyph's restore() undoes the change. The
        // half circle ends at y = 8, where the two legs begin.
        p.setPen(QPen(p.pen().color(), 2.2));
        p.drawArc(QRectF(8, 3, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 8), QPointF(8, 11));
        p.drawLine(QPointF(16, 8), QPointF(16, 11));
        fill.addRoundedRect(QRectF(5, 10.5, 14, 11), 2, 2);
        p.fillPath(fill, p.pen().color());
        return;
    }
}
} // namespace

void paintGlyph(QPainter &painter, const QRectF &box, TsGlyph glyph, const QColor &color, bool rightToLeft)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The pen is scaled with the grid: in a 48 x 48 box its width of 2 becomes 4. A box that is
    // not square stretches the glyph.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    if (rightToLeft && isDirectional(glyph)) {
        // These steps work in grid units because the scaling is already in place. Together they
        // map x to 24 - x, so the back arrow's tip moves from 5 to 19.
        painter.translate(24, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawOnGrid(painter, glyph);
    painter.restore();
}

QPixmap glyphPixmap(const TsIcon &icon, bool rightToLeft, qreal devicePixelRatio)
{
    // The pixmap is allocated in device pixels but painted in logical ones: size 24 at ratio 2
    // gives 48 x 48 pixels, still addressed as 0 to 24. The ratio must be set before the painter
    // is opened.
    QPixmap pixmap(QSize(icon.size, icon.size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintGlyph(painter, QRectF(0, 0, icon.size, icon.size), icon.glyph, icon.color, rightToLeft);
    return pixmap;
}
