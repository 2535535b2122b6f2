#pragma once

#include <QString>

class ModalOverlay;
class QWidget;

// Drives the dialogs and bottom sheets that a screen opens over its window.

// The overlay shown over the window, or null.
ModalOverlay *shownOverlay(QWidget *window);
// Clicks the overlay's TsButton with this text; false when there is none.
bool pressOverlayButton(QWidget *window, const QString &text);
// Taps the dimmed area above the content, which dismisses the overlay.
bool tapOutsideOverlay(QWidget *window);
