#pragma once

#include <QString>

class QWidget;

// Pictures of a screen for looking at by hand (HOUSE.md, section 9), saved only when
// ORVANE_SHOTS names a folder.

// The rows of a screenshot test: "language" (en, ar) by "dark" (light, dark).
void addScreenShotRows();
// The folder to save into, or empty (the test then skips).
QString screenShotFolder();
// Switches the process to the language and theme (a TsAppearance must exist) and fills
// the window with the theme's page background.
void applyScreenShotLook(QWidget *window, const QString &language, bool dark);
// A change of language or theme gives labels new sizes, and a layout that changes asks
// its parent's layout on a later turn of the event loop: turns it until no layout asks
// (and widgets given up are gone).
void settleLayouts();
// Saves the window's picture as <folder>/<name>-<language>-<light|dark>.png.
bool saveScreenShot(QWidget *window, const QString &name, const QString &language, bool dark);
