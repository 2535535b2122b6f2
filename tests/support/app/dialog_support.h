#pragma once

#include <QString>

class ModalOverlay;
class QWidget;

// The overlay (dialog or sheet) now shown over the window, if any.
ModalOverlay *openOverlay(QWidget *window);
// Waits for an overlay over the window and presses its button with this text; the test
// fails when there is none.
void pressDialogButton(QWidget *window, const QString &text);
