/*
 * Sizes a popup, places it beside its anchor and keeps it within the screen's available area.
 */
#include "anchored_popup.h"

#include <QGuiApplication>
#include <QScreen>

AnchoredPopup::AnchoredPopup(QWidget *anchor)
    : QFrame(anchor, Qt::Popup)
{
    // Set by hand because Qt does not pass a parent's layout direction on to a child that is a
    // window.
    setLayoutDirection(anchor->layoutDirection());
}

void AnchoredPopup::openAt(QWidget *anchor, int minimumWidth)
{
    setLayoutDirection(anchor->layoutDirection());
    adjustSize();
    QSize size = sizeHint().expandedTo(minimumSize());
    size.setWidth(std::max(size.width(), minimumWidth));
    const bool mirrored = anchor->isRightToLeft();
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    // Mirrored, the right edges line up: an anchor at x 500, 100 wide, with a popup 160 wide gives
    // 500 + 100 - 160 = 440.
    const int startX = mirrored ? anchorTopLeft.x() + anchor->width() - size.width() : anchorTopLeft.x();
    QPoint place(startX, anchorTopLeft.y() + anchor->height());

    QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // QRect::bottom() is the last row inside the area, hence the + 1. The popup moves above
        // only if it fits there; otherwise it stays below and the clamp shifts it up.
        if (place.y() + size.height() > area.bottom() + 1 && anchorTopLeft.y() - size.height() >= area.top())
            place.setY(anchorTopLeft.y() - size.height());
        // Shrinking must come before clamping: a popup larger than the area would give std::clamp
        // a lower bound above its upper one, which is undefined.
        size.setHeight(std::min(size.height(), area.height()));
        size.setWidth(std::min(size.width(), area.width()));
        place.setX(std::clamp(place.x(), area.left(), area.right() + 1 - size.width()));
        place.setY(std::clamp(place.y(), area.top(), area.bottom() + 1 - size.height()));
    }
    setGeometry(QRect(place, size));
    show();
}

void AnchoredPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit closed();
}
