/*
 * Draws a card's fill and border onto the given widget, in the colours of that widget's theme.
 */
#include "card_frame.h"

#include "tessel/tessel_theme.h"

#include <QPainter>
#include <QWidget>

void paintCardFrame(QWidget *card)
{
    const TesselTheme &theme = TesselTheme::of(card);
    QPainter painter(card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.alternate(), 1));
    painter.setBrush(theme.secondaryBackground());
    // Inset by half a pixel, a 100-wide card has its border line from 0.5 to 99.5, unclipped.
    painter.drawRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
