#include "my_app.h"

#include "app_timings.h"
#include "auth/auth_user_streams.h"
#include "route_table.h"
#include "tessel/notice_bar.h"
#include "update_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

MyApp *g_shell = nullptr;

// Colours a push button as a filled chip.
void styleChip(QPushButton *button, const TsTextStyle &style, const QColor &fill)
{
    style.applyTo(button);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, fill);
    button->setPalette(palette);
}

// Stands in the centre of the main window until the router's pages take it over.
class ShellHomePage : public QWidget
{
public:
    ShellHomePage()
    {
        setObjectName(QStringLiteral("shellHomePage"));
        setAutoFillBackground(true);
        m_title->setObjectName(QStringLiteral("shellTitle"));
        m_title->setText(QStringLiteral("orvane"));
        m_english->setObjectName(QStringLiteral("languageEnglish"));
        m_arabic->setObjectName(QStringLiteral("languageArabic"));
        m_themeToggle->setObjectName(QStringLiteral("themeToggle"));
        for (QPushButton *button : {m_english, m_arabic, m_themeToggle}) {
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumHeight(40);
        }

        auto *bar = new QHBoxLayout;
        bar->addWidget(m_title);
        bar->addStretch();
        bar->addWidget(m_english);
        bar->addWidget(m_arabic);
        bar->addSpacing(16);
        bar->addWidget(m_themeToggle);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addLayout(bar);
        layout->addStretch();

        connect(m_english, &QPushButton::clicked, this, [this] { setAppLanguage(this, QStringLiteral("en")); });
        connect(m_arabic, &QPushButton::clicked, this, [this] { setAppLanguage(this, QStringLiteral("ar")); });
        connect(m_themeToggle, &QPushButton::clicked, this, [this] {
            setDarkModeSetting(this, TesselTheme::of(this).isDark() ? ThemeMode::Light : ThemeMode::Dark);
        });
        if (MyApp *shell = MyApp::instance()) {
            connect(shell, &MyApp::localeChanged, this, &ShellHomePage::refresh);
            connect(shell, &MyApp::themeModeChanged, this, &ShellHomePage::refresh);
        }
        refresh();
    }

private:
    void refresh()
    {
        const TesselTheme &theme = TesselTheme::of(this);
        const TsLocalizations texts = TsLocalizations::of(this);
        QPalette background = palette();
        background.setColor(QPalette::Window, theme.primaryBackground());
        setPalette(background);
        theme.headlineMedium().applyTo(m_title);

        m_english->setText(texts.getText(QStringLiteral("bn8ijwle")));
        m_arabic->setText(texts.getText(QStringLiteral("t3po47i9")));
        const bool arabic = texts.languageCode() == QLatin1String("ar");
        const TsTextStyle label = theme.titleSmall();
        const TsTextStyle activeLabel = TextStyleHelper::override(label, {.color = theme.onPrimary()});
        styleChip(m_english, arabic ? label : activeLabel, arabic ? theme.secondaryBackground() : theme.primary());
        styleChip(m_arabic, arabic ? activeLabel : label, arabic ? theme.primary() : theme.secondaryBackground());

        if (theme.isDark())
            m_themeToggle->setText(arabic ? QStringLiteral("الوضع الفاتح") : QStringLiteral("Light mode"));
        else
            m_themeToggle->setText(arabic ? QStringLiteral("الوضع الداكن") : QStringLiteral("Dark mode"));
        styleChip(m_themeToggle, label, theme.secondaryBackground());
    }

    QLabel *m_title = new QLabel(this);
    QPushButton *m_english = new QPushButton(this);
    QPushButton *m_arabic = new QPushButton(this);
    QPushButton *m_themeToggle = new QPushButton(this);
};

} // namespace

MyApp::MyApp(QMainWindow &window)
    : m_window(&window)
{
    Q_ASSERT_X(!g_shell, "MyApp", "one shell per process");
    g_shell = this;
    m_appearance = std::make_unique<TsAppearance>();
    connect(m_appearance.get(), &TsAppearance::localeChanged, this, &MyApp::localeChanged);
    connect(m_appearance.get(), &TsAppearance::themeModeChanged, this, &MyApp::themeModeChanged);
    installNoticeBarSink();

    m_window->setObjectName(QStringLiteral("orvaneMainWindow"));
    m_window->setWindowTitle(QStringLiteral("orvane"));
    m_appearance->setMainWindow(m_window);
    installUpdateNotice(m_window);

    m_appStateNotifier = &AppStateNotifier::instance();
    m_router = createRouter(*m_appStateNotifier);
    setPage(m_router->view());
    AppStateNotifier *notifier = m_appStateNotifier;
    connect(&AuthUserStreams::instance(), &AuthUserStreams::userEvent, this,
            [notifier](const BaseAuthUser &user) { notifier->update(user); });
    startAuthUserStreams();
    QTimer::singleShot(appTimings().splashMs, this, [notifier] { notifier->stopShowingSplashImage(); });
}

MyApp::~MyApp()
{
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
    m_window->setCentralWidget(page); // deletes the page shown before
}

QWidget *MyApp::page() const
{
    return m_window->centralWidget();
}

QWidget *createShellHomePage()
{
    return new ShellHomePage();
}
