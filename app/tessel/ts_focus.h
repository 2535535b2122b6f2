#pragma once

#include <QtGlobal>

class QPainter;
class QRectF;
class QWidget;

// Whether the widget shows its focus frame: it holds the focus and came to it from the
// keyboard (Tab, Backtab or a shortcut). A click gives the focus without a frame.
bool showsFocusFrame(const QWidget *widget);

// The frame a control of ours draws for the keyboard focus: a 2-pixel rounded line in the
// palette's highlight colour just inside the box.
void paintFocusFrame(QPainter &painter, const QWidget *widget, const QRectF &box, qreal radius);
