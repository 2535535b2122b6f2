#pragma once

#include <QColor>
#include <QPixmap>

// The two marks the wizard draws that the framework's glyph set lacks, on transparent
// pixmaps of `size` logical pixels.
// A filled circle with a check mark cut out of it.
QPixmap checkCirclePixmap(int size, const QColor &color, qreal devicePixelRatio);
// A small closed padlock.
QPixmap lockPixmap(int size, const QColor &color, qreal devicePixelRatio);
