#pragma once

#include <QMainWindow>

class PreferencesStore;

// The program's one main window. The host makes it before the application starts and
// hands it over to be filled; its place and size are the window's own: they come from
// the last run (when that place still lies on a connected screen, else a default size
// centred on the primary screen) and are kept again when the application quits.
class MainVellumWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainVellumWindow(PreferencesStore &preferences);

    // 1280 x 800, centred on the primary screen's available area.
    static QRect defaultGeometry();

    // Writes the window's current normal place and size, and whether it is maximized.
    void keepGeometry();

private:
    void restoreKeptGeometry();

    PreferencesStore &m_preferences;
};
