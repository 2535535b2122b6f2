#include "dialog_support.h"

#include "tessel/modal_overlay.h"
#include "tessel/ts_button.h"

#include <QTest>

ModalOverlay *openOverlay(QWidget *window)
{
    for (ModalOverlay *overlay : window->findChildren<ModalOverlay *>())
        if (overlay->isVisible())
            return overlay;
    return nullptr;
}

void pressDialogButton(QWidget *window, const QString &text)
{
    QTRY_VERIFY(openOverlay(window));
    for (TsButton *button : openOverlay(window)->findChildren<TsButton *>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}
