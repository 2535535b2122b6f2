#pragma once

class QScrollArea;
class QWidget;

// Scrolls the area so that the child it holds, however deep, lies wholly in its view, or
// as much of it as the view can show, from its start. Unlike the toolkit's own, it reads
// the sideways bar right in a right-to-left area, where the bar's start shows the right
// end of what it holds.
void scrollIntoView(QScrollArea *area, const QWidget *child);

// Brings the child into view in every scroll area it lies in below `top` (the window when
// null), the innermost first.
void scrollIntoViewWithin(const QWidget *child, const QWidget *top = nullptr);
