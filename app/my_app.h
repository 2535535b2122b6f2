#pragma once

#include "tessel/ts_appearance.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class AppStateNotifier;
class QMainWindow;
class QWidget;
class TsRouter;

// The application shell: one per process. It drives the appearance (the chosen language
// and theme mode, applied to the whole application) and fills the main window that the
// host made, whose centre shows the router's pages; the window's size and place stay the
// host's. It feeds every user event into the router's notifier and ends the
// splash after appTimings().splashMs.
class MyApp : public QObject
{
    Q_OBJECT
public:
    // Reads the stored language and theme mode, applies them, puts the router in the
    // centre of `window` (which outlives the shell and is not shown here), subscribes to
    // the user streams and starts the splash timer.
    explicit MyApp(QMainWindow &window);
    ~MyApp() override;

    // The shell of the process, or none before it is made.
    static MyApp *instance();
    // The shell that serves the context. Only valid while a shell exists.
    static MyApp &of(const QWidget *context);

    // The language and theme mode, as TsAppearance keeps them.
    const std::optional<TsLocale> &locale() const { return m_appearance->locale(); }
    const TsLocale &resolvedLocale() const { return m_appearance->resolvedLocale(); }
    ThemeMode themeMode() const { return m_appearance->themeMode(); }
    bool isDarkMode() const { return m_appearance->isDarkMode(); }
    void setLocale(const QString &language) { m_appearance->setLocale(language); }
    void setThemeMode(ThemeMode mode) { m_appearance->setThemeMode(mode); }
    TsAppearance &appearance() const { return *m_appearance; }

    QMainWindow *mainWindow() const;
    // The page shown in the centre of the main window, which scrolls it only when the
    // window is smaller than the page's least size; the window takes it over and the page
    // shown before is deleted.
    void setPage(QWidget *page);
    QWidget *page() const;

    TsRouter *router() const { return m_router.get(); }
    AppStateNotifier &appStateNotifier() const { return *m_appStateNotifier; }

private:
    std::unique_ptr<TsAppearance> m_appearance;
    QPointer<QMainWindow> m_window;
    AppStateNotifier *m_appStateNotifier = nullptr;
    std::unique_ptr<TsRouter> m_router;
};
