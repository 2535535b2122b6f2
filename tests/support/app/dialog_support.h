#pragma once

#include <QString>

class ModalOverlay;
class QWidget;

// Drives the dialogs and bottom sheets that a screen opens over its window.

// The topmost overlay (dialog or sheet) shown over the window, or null.
ModalOverlay *openOverlay(QWidget *window);
// Clicks the topmost overlay's button with this text; false when there is none.
bool pressOverlayButton(QWidget *window, const QString &text);
// Taps the dimmed area of the topmost overlay, which dismisses it; false when there is none.
bool tapOutsideOverlay(QWidget *window);
// Waits for an overlay over the window and presses its button with this text; the test
// fails when there is none.
void pressDialogButton(QWidget *window, const QString &text);
