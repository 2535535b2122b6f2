#include "scroll_into_view.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

// How far the view, now from `viewStart` and `room` long, moves along one axis to show
// the span [start, start + length) of what the area holds, moving as little as it can.
// A span longer than the view shows from its start.
int shiftShowing(int start, int length, int viewStart, int room)
{
    if (length > room || start < viewStart)
        return start - viewStart;
    if (start + length > viewStart + room)
        return start + length - (viewStart + room);
    return 0;
}

} // namespace

void scrollIntoView(QScrollArea *area, const QWidget *child)
{
    const QWidget *content = area->widget();
    if (!content || !content->isAncestorOf(child))
        return;
    const QRect wanted(child->mapTo(content, QPoint(0, 0)), child->size());
    const QSize room = area->viewport()->size();
    const QPoint viewStart = -content->pos();
    QScrollBar *across = area->horizontalScrollBar();
    if (area->isRightToLeft()) {
        // The sideways bar starts at the right end of the content: both spans are read
        // from that end, where the bar's value is how far the view has moved from it.
        const int fromRight = content->width() - (wanted.x() + wanted.width());
        const int viewFromRight = content->width() - (viewStart.x() + room.width());
        across->setValue(across->value() + shiftShowing(fromRight, wanted.width(), viewFromRight, room.width()));
    } else {
        across->setValue(across->value() + shiftShowing(wanted.x(), wanted.width(), viewStart.x(), room.width()));
    }
    QScrollBar *down = area->verticalScrollBar();
    down->setValue(down->value() + shiftShowing(wanted.y(), wanted.height(), viewStart.y(), room.height()));
}

void scrollIntoViewWithin(const QWidget *child, const QWidget *top)
{
    for (QWidget *holder = child->parentWidget(); holder && holder != top; holder = holder->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(holder))
            scrollIntoView(area, child);
    }
}
