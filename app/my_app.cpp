/*
 * Builds the application shell around the host's window. The appearance comes first, then the
 * router, whose view goes into the centre of the window, and last the user streams and the splash
 * timer, which both report to the app state notifier. A process-wide pointer lets other code find
 * the shell while it lives. Teardown deletes the pages before the router they came from.
 */
#include "my_app.h"

#include "app_timings.h"
#include "auth/auth_user_streams.h"
#include "route_table.h"
#include "tessel/notice_bar.h"
#include "tessel/page_scroller.h"
#include "update_notice.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <QTimer>

namespace {

MyApp *g_shell = nullptr;

} // namespace

MyApp::MyApp(QMainWindow &window)
    : m_window(&window)
{
    Q_ASSERT_X(!g_shell, "MyApp", "one shell per process");
    // Set before the rest is built, so that code run by the later steps can already find the
    // shell; router() stays null until createRouter() has returned.
    g_shell = this;
    m_appearance = std::make_unique<TsAppearance>();
    installNoticeBarSink();

    m_window->setObjectName(QStringLiteral("orvaneMainWindow"));
    m_window->setWindowTitle(QStringLiteral("orvane"));
    m_appearance->setMainWindow(m_window);
    installUpdateNotice(m_window);

    m_appStateNotifier = &AppStateNotifier::instance();
    m_router = createRouter(*m_appStateNotifier);
    setPage(m_router->view());
    AppStateNotifier *notifier = m_appStateNotifier;
    notifier->setUidSource(&AuthUserStreams::sourceUid);
    // Connected before the streams start, so that an event sent during the start reaches the
    // notifier.
    connect(&AuthUserStreams::instance(), &AuthUserStreams::userEvent, this,
            [notifier](const BaseAuthUser &user) { notifier->update({user.uid(), user.loggedIn()}); });
    startAuthUserStreams();
    QTimer::singleShot(appTimings().splashMs, this, [notifier] { notifier->stopShowingSplashImage(); });
}

MyApp::~MyApp()
{
    // The window outlives the shell, so its pages must be deleted here, while the router and the
    // appearance still exist.
    if (m_window)
        delete m_window->takeCentralWidget(); // the router's view and its pages
    m_router.reset();
    m_appearance.reset();
    g_shell = nullptr;
}

MyApp *MyApp::instance()
{
    return g_shell;
}

MyApp &MyApp::of(const QWidget *context)
{
    Q_UNUSED(context);
    Q_ASSERT_X(g_shell, "MyApp::of", "called outside the application shell");
    return *g_shell;
}

QMainWindow *MyApp::mainWindow() const
{
    return m_window;
}

void MyApp::setPage(QWidget *page)
{
    // The window keeps the page's least size. Where a window manager or the screen makes
    // it smaller all the same, the page scrolls in it rather than being cut.
    auto *holder = new PageScroller(page, nullptr, Qt::Horizontal | Qt::Vertical);
    holder->setObjectName(QStringLiteral("windowPageHolder"));
    holder->setFocusPolicy(Qt::NoFocus);
    m_window->setCentralWidget(holder); // deletes the page shown before
}

QWidget *MyApp::page() const
{
    // Null when the centre is empty or holds something other than a scroll area.
    const auto *holder = qobject_cast<const QScrollArea *>(m_window->centralWidget());
    return holder ? holder->widget() : nullptr;
}
