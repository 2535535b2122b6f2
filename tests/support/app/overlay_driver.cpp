/*
 * Clicks a button, or the dimmed area, of the overlay open over a window. The search stops at the
 * first visible overlay among the window's children, so it suits screens that show one at a time.
 */
#include "overlay_driver.h"

#include "tessel/modal_overlay.h"
#include "tessel/ts_button.h"

#include <QTest>

ModalOverlay *shownOverlay(QWidget *window)
{
    for (ModalOverlay *overlay : window->findChildren<ModalOverlay *>())
        if (overlay->isVisible())
            return overlay;
    return nullptr;
}

bool pressOverlayButton(QWidget *window, const QString &text)
{
    ModalOverlay *overlay = shownOverlay(window);
    if (!overlay)
        return false;
    for (TsButton *button : overlay->findChildren<TsButton *>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    return false;
}

bool tapOutsideOverlay(QWidget *window)
{
    ModalOverlay *overlay = shownOverlay(window);
    if (!overlay)
        return false;
    // In the overlay's own coordinates, just inside its top-left corner, where the content must
    // not reach.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
    return true;
}
