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
// Saves the window's picture as <folder>/<name>-<language>-<light|dark>.png.
bool saveScreenShot(QWidget *window, const QString &name, const QString &language, bool dark);
