/*
 * Finds a window's overlay by searching its child widgets and sends it Qt Test mouse clicks. The
 * press and tap helpers look it up afresh on each call and report a miss as false;
 * pressDialogButton() waits for an overlay first and records a test failure instead.
 */
#include "dialog_support.h"

#include "tessel/modal_overlay.h"
#include "tessel/ts_button.h"

#include <QTest>

ModalOverlay *openOverlay(QWidget *window)
{
    // Overlays are made in the order they open: the last one shown is on top.
    ModalOverlay *top = nullptr;
    for (ModalOverlay *overlay : window->findChildren<ModalOverlay *>())
        if (overlay->isVisible())
            top = overlay;
    return top;
}

bool pressOverlayButton(QWidget *window, const QString &text)
{
    ModalOverlay *overlay = openOverlay(window);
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
    ModalOverlay *overlay = openOverlay(window);
    if (!overlay)
        return false;
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
    return true;
}

void pressDialogButton(QWidget *window, const QString &text)
{
    QTRY_VERIFY(openOverlay(window));
    // Only the overlay was waited for: the button must be there by now.
    QVERIFY2(pressOverlayButton(window, text), qPrintable(QStringLiteral("no button ") + text));
}
