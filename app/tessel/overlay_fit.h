#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a dialog's or sheet's card goes in its window and how large its content is.
struct OverlayFit
{
    QRect card;    // the card in the window: the frame that shows the content
    QSize content; // the content's size; larger than the card less its bars, it scrolls
    bool sidewaysBar = false;
    bool upDownBar = false;
};

// Fits the content into a window of the size: a dialog centred, as wide as it asks
// within its limits, a sheet along the bottom edge at the window's full width, each as
// high as its lines need at the width it gets, as far as the window allows. A content
// that cannot be as narrow as the window scrolls sideways under a bar, whose height the
// card counts. In a window too low for all of it, the parts that give way (a text that
// can scroll) give their height first; one too low even for that scrolls whole, at its
// full height, beside a bar. `barExtent` is the breadth of a scroll bar.
OverlayFit fitOverlay(const QWidget *content, QSize window, bool bottomSheet, int barExtent);
