#pragma once

#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QWidget;

// The language and theme mode in force for the whole application. The shell makes one
// and drives it; without one, the framework falls back to the stored choices. After a
// switch it brings every widget with a look up to date (TsLook, ts_look.h), then emits
// its change signal, which only the framework listens to.
class TsAppearance : public QObject
{
    Q_OBJECT
public:
    // Reads the stored language and theme mode and applies them to the application.
    TsAppearance();
    ~TsAppearance() override;

    // The appearance in force, or none.
    static TsAppearance *instance();

    // The chosen language; none follows the system's preferred languages.
    const std::optional<TsLocale> &locale() const { return m_locale; }
    // The supported language in force ("en" or "ar").
    const TsLocale &resolvedLocale() const { return m_resolvedLocale; }
    ThemeMode themeMode() const { return m_themeMode; }
    // Whether the theme mode yields dark (following the system's appearance for system).
    bool isDarkMode() const { return m_dark; }

    // Switches every text and the reading direction at once, then stores the language.
    void setLocale(const QString &language);
    // Switches the palette (the main window fades over from the old look), then stores
    // the mode.
    void setThemeMode(ThemeMode mode);

    // The window that carries the notices and fades over on a change of theme.
    QWidget *mainWindow() const;
    void setMainWindow(QWidget *window);

signals:
    // The language in force changed; every visible look has been applied again.
    void localeChanged();
    // The theme mode changed; every visible look has been applied again.
    void themeModeChanged();

private:
    void applyLanguage();
    void applyTheme();
    void fadeFromCurrentLook();

    std::optional<TsLocale> m_locale;
    ThemeMode m_themeMode = ThemeMode::System;
    TsLocale m_resolvedLocale;
    bool m_dark = false;
    QPointer<QWidget> m_mainWindow;
};
