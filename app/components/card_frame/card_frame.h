#pragma once

class QWidget;

// Paints the widget as a framed card: the theme's secondary background inside a
// 1-pixel border in the alternate colour, with rounded corners. Call from paintEvent.
void paintCardFrame(QWidget *card);
