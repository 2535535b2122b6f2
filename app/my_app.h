#pragma once

#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class AppStateNotifier;
class QMainWindow;
class QWidget;
class TsRouter;

// The application shell: one per process. It holds the chosen language and theme mode,
// applies them to the whole application, and owns the main window, whose centre shows
// the router's pages. It feeds every user event into the router's notifier and ends the
// splash after appTimings().splashMs.
class MyApp : public QObject
{
    Q_OBJECT
public:
    // Reads the stored language and theme mode, applies them, builds the main window (not
    // shown yet) with the router in its centre, subscribes to the user streams and starts
    // the splash timer.
    MyApp();
    ~MyApp() override;

    // The shell of the process, or none before it is made.
    static MyApp *instance();
    // The shell that serves the context. Only valid while a shell exists.
    static MyApp &of(const QWidget *context);

    // The chosen language; none follows the system's preferred languages.
    const std::optional<TsLocale> &locale() const { return _locale; }
    // The supported language in force ("en" or "ar").
    const TsLocale &resolvedLocale() const { return m_resolvedLocale; }
    ThemeMode themeMode() const { return _themeMode; }
    // Whether the theme mode yields dark (following the system's appearance for system).
    bool isDarkMode() const { return m_dark; }

    // Switches every text and the reading direction at once, then stores the language.
    void setLocale(const QString &language);
    // Switches the palette (the window fades over from the old look), then stores the mode.
    void setThemeMode(ThemeMode mode);

    QMainWindow *mainWindow() const;
    // The page shown in the centre of the main window; the window takes it over and the
    // page shown before is deleted.
    void setPage(QWidget *page);
    QWidget *page() const;

    TsRouter *router() const { return _router.get(); }
    AppStateNotifier &appStateNotifier() const { return *_appStateNotifier; }

signals:
    // The language in force changed; views re-read their texts.
    void localeChanged();
    // The theme mode changed; views re-apply their colours and styles.
    void themeModeChanged();

private:
    void applyLanguage();
    void applyTheme();
    void fadeFromCurrentLook();

    std::optional<TsLocale> _locale;
    ThemeMode _themeMode = ThemeMode::System;
    TsLocale m_resolvedLocale;
    bool m_dark = false;
    std::unique_ptr<QMainWindow> m_window;
    AppStateNotifier *_appStateNotifier = nullptr;
    std::unique_ptr<TsRouter> _router;
};

// A page with the title, the language switch and the light/dark toggle. The shell no
// longer shows it (the router has the centre); kept until the profile screen carries
// the two switches.
QWidget *createShellHomePage();
