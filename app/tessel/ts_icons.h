#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;
class QRectF;

// The few glyphs the controls draw, as vector shapes of our own (no icon theme is
// needed, so they look the same on every machine and offscreen).
enum class TsGlyph { None, Search, Edit, ArrowDropDown, ArrowBack, Play, Pause, VolumeUp, VolumeOff, Fullscreen, Close,
                     Delete, StarOutline, History, Check, Account,
                     Refresh, Visibility, VisibilityOff, Key, CheckCircle, Lock };

// An icon: a glyph, its size in logical pixels and its colour.
struct TsIcon
{
    TsGlyph glyph = TsGlyph::None;
    int size = 24;
    QColor color;

    bool isNull() const { return glyph == TsGlyph::None; }
    bool operator==(const TsIcon &) const = default;
};

// Whether the glyph points along the reading direction (and so is mirrored in Arabic).
bool isDirectional(TsGlyph glyph);

// Draws the glyph into the box in the colour, mirrored when `rightToLeft` and the glyph
// is directional.
void paintGlyph(QPainter &painter, const QRectF &box, TsGlyph glyph, const QColor &color, bool rightToLeft);

// The icon drawn on a transparent pixmap of its size (for labels and stock widgets).
QPixmap glyphPixmap(const TsIcon &icon, bool rightToLeft, qreal devicePixelRatio = 1.0);
