#include "my_app.h"

#include "app_timings.h"
#include "auth/auth_user_streams.h"
#include "tessel/nav/nav.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

MyApp *g_shell = nullptr;

// The toolkit's own light and dark looks for stock controls (message boxes, menus,
// scroll bars); the screens themselves take their colours from TesselTheme.
QPalette toolkitPalette(bool dark)
{
    if (!dark)
        return QApplication::style()->standardPalette();
    QPalette palette;
    const QColor window(0x30, 0x30, 0x30);
    const QColor base(0x42, 0x42, 0x42);
    const QColor text(0xFF, 0xFF, 0xFF);
    const QColor dimText(0xB3, 0xB3, 0xB3);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xFF, 0x52, 0x52));
    palette.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5A));
    palette.setColor(QPalette::Midlight, QColor(0x4E, 0x4E, 0x4E));
    palette.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x38));
    palette.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Highlight, QColor(0x64, 0xB5, 0xF6));
    palette.setColor(QPalette::HighlightedText, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Link, QColor(0x90, 0xCA, 0xF9));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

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

MyApp::MyApp()
{
    Q_ASSERT_X(!g_shell, "MyApp", "one shell per process");
    g_shell = this;
    TesselTheme::systemIsDark(); // notes the system's look before the shell replaces it
    _locale = TsLocalizations::getStoredLocale();
    _themeMode = TesselTheme::themeMode();
    applyLanguage();
    applyTheme();

    m_window = std::make_unique<QMainWindow>();
    m_window->setObjectName(QStringLiteral("orvaneMainWindow"));
    m_window->setWindowTitle(QStringLiteral("orvane"));
    m_window->resize(1280, 800);

    _appStateNotifier = &AppStateNotifier::instance();
    _router = createRouter(*_appStateNotifier);
    setPage(_router->view());
    AppStateNotifier *notifier = _appStateNotifier;
    connect(&AuthUserStreams::instance(), &AuthUserStreams::userEvent, this,
            [notifier](const BaseAuthUser &user) { notifier->update(user); });
    startAuthUserStreams();
    QTimer::singleShot(appTimings().splashMs, this, [notifier] { notifier->stopShowingSplashImage(); });
}

MyApp::~MyApp()
{
    m_window.reset(); // with the router's view and its pages
    _router.reset();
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

void MyApp::setLocale(const QString &language)
{
    _locale = createLocale(language);
    applyLanguage();
    emit localeChanged();
    TsLocalizations::storeLocale(language);
}

void MyApp::setThemeMode(ThemeMode mode)
{
    fadeFromCurrentLook();
    _themeMode = mode;
    applyTheme();
    emit themeModeChanged();
    TesselTheme::saveThemeMode(mode);
}

QMainWindow *MyApp::mainWindow() const
{
    return m_window.get();
}

void MyApp::setPage(QWidget *page)
{
    m_window->setCentralWidget(page); // deletes the page shown before
}

QWidget *MyApp::page() const
{
    return m_window->centralWidget();
}

void MyApp::applyLanguage()
{
    m_resolvedLocale = TsLocalizations::resolve(_locale);
    applyLanguageToApplication(m_resolvedLocale);
}

void MyApp::applyTheme()
{
    m_dark = _themeMode == ThemeMode::Dark || (_themeMode == ThemeMode::System && TesselTheme::systemIsDark());
    QApplication::setPalette(toolkitPalette(m_dark));
}

// Lays a picture of the window as it looks now over it and fades that out, so the change
// of palette blends in over the theme-change time.
void MyApp::fadeFromCurrentLook()
{
    const int durationMs = appTimings().themeChangeMs;
    if (durationMs <= 0 || !m_window || !m_window->isVisible())
        return;
    auto *cover = new QLabel(m_window.get());
    cover->setObjectName(QStringLiteral("themeChangeCover"));
    cover->setPixmap(m_window->grab());
    cover->setGeometry(m_window->rect());
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *opacity = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(opacity);
    cover->show();
    cover->raise();
    auto *fade = new QPropertyAnimation(opacity, "opacity", cover);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

QWidget *createShellHomePage()
{
    return new ShellHomePage();
}
