#include "fitting_scroll_area.h"

#include <QEvent>
#include <QResizeEvent>

FittingScrollArea::FittingScrollArea(QWidget *widget, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(widget);
    // The ground of the dialog shows through, in every theme.
    widget->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

int heightAtWidth(const QWidget *widget, int width)
{
    if (widget->hasHeightForWidth()) {
        if (const int height = widget->heightForWidth(width); height >= 0)
            return height;
    }
    return widget->sizeHint().height();
}

int FittingScrollArea::heightForWidth(int width) const
{
    return heightAtWidth(widget(), width);
}

QSize FittingScrollArea::sizeHint() const
{
    return widget()->sizeHint();
}

QSize FittingScrollArea::minimumSizeHint() const
{
    return {QScrollArea::minimumSizeHint().width(), widget()->fontMetrics().lineSpacing()};
}

void FittingScrollArea::resizeEvent(QResizeEvent *event)
{
    fitScrollBar(event->size());
    QScrollArea::resizeEvent(event);
}

void FittingScrollArea::showEvent(QShowEvent *event)
{
    fitScrollBar(size());
    QScrollArea::showEvent(event);
}

bool FittingScrollArea::viewportEvent(QEvent *event)
{
    // What it holds asks for another size: the layout around measures this area again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        fitScrollBar(size());
    }
    return QScrollArea::viewportEvent(event);
}

// Qt weighs a scroll bar against the width that it left the widget the last time, so a
// widget that fits without the bar would keep it: this decides at the full width.
void FittingScrollArea::fitScrollBar(QSize size)
{
    const bool fits = heightForWidth(size.width()) <= size.height();
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setFocusPolicy(fits ? Qt::NoFocus : Qt::TabFocus);
}
