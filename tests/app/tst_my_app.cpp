/*
 * Runs the application shell in a fresh fixture for each test and checks that locale, layout
 * direction, palette and stored preferences stay in step. Most tests build MyApp on the fixture's
 * main window, change the language or theme, then read the result back from the shell, the page,
 * the toolkit and the preferences store. The last two go through orvaneMain instead, once starting
 * up and once stopped by an error. Preferences, timings and stub services are shared state, so
 * each test sets them before the call that uses them.
 */
#include "app_state.h"
#include "app_timings.h"
#include "backend/sqlite/sqlite_manager.h"
#include "main.h"
#include "my_app.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "shell_fixture.h"
#include "stub_cloud_services.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kLocaleKey = QStringLiteral("__locale_key__");
const QString kModeKey = QStringLiteral("__theme_mode__");

// Builds a new box on each call, so the text comes from the translators installed at that moment
// and calls before and after a language switch can be compared.
QString toolkitCancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

class TestMyApp : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_shell = std::make_unique<ShellFixture>(); }
    void cleanup() { m_shell.reset(); }

    void startsFromStoredSettings_data()
    {
        QTest::addColumn<QString>("locale"); // empty: nothing stored
        QTest::addColumn<int>("mode");       // -1 nothing stored, 0 false, 1 true
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<bool>("dark");
        QTest::newRow("arabic, dark") << "ar" << 1 << "ar" << true;
        QTest::newRow("english, light") << "en" << 0 << "en" << false;
        // The expected darkness is read while the table is built, which Qt Test does before init()
        // runs for a row. The empty resolved locale skips that comparison.
        QTest::newRow("nothing stored") << "" << -1 << "" << TesselTheme::systemIsDark();
    }
    void startsFromStoredSettings()
    {
        QFETCH(QString, locale);
        QFETCH(int, mode);
        QFETCH(QString, resolved);
        QFETCH(bool, dark);
        PreferencesStore &prefs = PlatformServices::preferences();
        if (!locale.isEmpty())
            prefs.setString(kLocaleKey, locale);
        // With -1 the key stays absent, which is not the same as a stored false: 0 stores false
        // and 1 stores true.
        if (mode >= 0)
            prefs.setBool(kModeKey, mode == 1);

        MyApp shell(m_shell->mainWindow());
        QCOMPARE(shell.locale().has_value(), !locale.isEmpty());
        if (!resolved.isEmpty())
            QCOMPARE(shell.resolvedLocale().toString(), resolved);
        // The direction is derived from the resolved locale rather than from a column, so the row
        // with nothing stored is checked too, whatever language it resolves to.
        QCOMPARE(QGuiApplication::layoutDirection(),
                 shell.resolvedLocale().languageCode == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(shell.isDarkMode(), dark);
        QCOMPARE(TesselTheme::of(shell.page()).isDark(), dark);
        QCOMPARE(shell.mainWindow()->windowTitle(), QStringLiteral("orvane"));
        QVERIFY(shell.page());
    }

    void languageSwitchChangesTextsDirectionAndStore()
    {
        auto *shell = new MyApp(m_shell->mainWindow());
        shell->setPage(new MultiPromptWorkspace);
        shell->mainWindow()->show(); // a page out of sight takes its new look when shown
        QWidget *page = shell->page();
        const QString englishCancel = toolkitCancelText();
        QSignalSpy changed(&shell->appearance(), &TsAppearance::localeChanged);

        setAppLanguage(page, QStringLiteral("ar"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QVERIFY(page->isRightToLeft());
        QCOMPARE(TsLocalizations::of(page).getText(QStringLiteral("13qypld3")), QStringLiteral("المشاريع"));
        QCOMPARE(PlatformServices::preferences().getString(kLocaleKey), std::optional<QString>("ar"));
        QVERIFY(toolkitCancelText() != englishCancel); // the toolkit's own Arabic texts
        QCOMPARE(shell->page(), page);                 // the page shown stays
        auto *arabicButton = page->findChild<QAbstractButton *>(QStringLiteral("languageArabic"));
        QCOMPARE(arabicButton->text(), QStringLiteral("عربي"));

        setAppLanguage(page, QStringLiteral("en"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(TsLocalizations::of(page).getText(QStringLiteral("13qypld3")), QStringLiteral("Projects"));
        QCOMPARE(PlatformServices::preferences().getString(kLocaleKey), std::optional<QString>("en"));
        // This fails if the toolkit's Arabic texts stay in force after the switch back, even when
        // the application's own texts are English again.
        QCOMPARE(toolkitCancelText(), englishCancel);
    }

    void themeToggleSwitchesPaletteAndStore()
    {
        // A stored false fixes the starting look. Without it the shell would follow the system,
        // and on a dark system the click below would lead to light instead of dark.
        PlatformServices::preferences().setBool(kModeKey, false);
        auto *shell = new MyApp(m_shell->mainWindow());
        shell->setPage(new MultiPromptWorkspace);
        shell->mainWindow()->show(); // a page out of sight takes a new look only when shown
        QWidget *page = shell->page();
        auto *toggle = page->findChild<QAbstractButton *>(QStringLiteral("themeToggle"));
        const QColor lightWindow = QApplication::palette().color(QPalette::Window);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(shell->themeMode(), ThemeMode::Dark);
        QVERIFY(TesselTheme::of(page).isDark());
        QCOMPARE(PlatformServices::preferences().getBool(kModeKey), std::optional<bool>(true));
        QCOMPARE(page->palette().color(QPalette::Window), TesselTheme::dark().primaryBackground());
        QVERIFY(QApplication::palette().color(QPalette::Window) != lightWindow);

        // The way back uses the function instead of the button, so both routes are checked against
        // the theme, the store and the application palette.
        setDarkModeSetting(page, ThemeMode::Light);
        QVERIFY(!TesselTheme::of(page).isDark());
        QCOMPARE(PlatformServices::preferences().getBool(kModeKey), std::optional<bool>(false));
        QCOMPARE(QApplication::palette().color(QPalette::Window), lightWindow);
        QCOMPARE(shell->page(), page);
    }

    void themeChangeFadesOutAndCleansUp()
    {
        appTimings().themeChangeMs = 30;
        auto *shell = new MyApp(m_shell->mainWindow());
        shell->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell->mainWindow()));
        shell->setThemeMode(ThemeMode::Dark);
        QVERIFY(shell->mainWindow()->findChild<QLabel *>(QStringLiteral("themeChangeCover")));
        // Each retry searches by name again and so never touches a deleted label. The 30 ms fade
        // ends far within the macro's default wait of five seconds.
        QTRY_VERIFY(!shell->mainWindow()->findChild<QLabel *>(QStringLiteral("themeChangeCover")));
    }

    // A window resized while the theme's cover fades shows the new layout at once.
    void resizeEndsTheThemeFade()
    {
        appTimings().themeChangeMs = 60000; // the test ends well within the fade
        auto *shell = new MyApp(m_shell->mainWindow());
        QWidget *window = shell->mainWindow();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        shell->setThemeMode(ThemeMode::Dark);
        QPointer<QLabel> cover = window->findChild<QLabel *>(QStringLiteral("themeChangeCover"));
        QVERIFY(cover && cover->isVisible());
        window->resize(900, 700);
        QTRY_COMPARE(window->size(), QSize(900, 700));
        // Once the new size is in force the cover has to be hidden or gone, so this check does not
        // wait. Its deletion may come in a later event loop turn; the next line waits for that, by
        // default five seconds, far less than the 60000 ms fade.
        QVERIFY(!cover || !cover->isVisible());
        QTRY_VERIFY(!cover);
    }

    void startUpShowsTheShell()
    {
        PlatformServices::preferences().setString(kLocaleKey, QStringLiteral("ar"));
        PlatformServices::preferences().setBool(QStringLiteral("ts_maskingEnabled"), true);
        registerStubCloudServices();
        QCOMPARE(orvaneMain(m_shell->mainWindow()), std::nullopt);
        QVERIFY(MyApp::instance());
        QVERIFY(MyApp::instance()->mainWindow()->isVisible());
        QVERIFY(SQLiteManager::hasDatabase());
        QVERIFY(TsAppState::instance().maskingEnabled());
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        // TsAppState is a single instance that outlives the fixture, so the masking flag would
        // otherwise carry over to the next test.
        TsAppState::instance().resetToDefaultsForTesting();
    }

    void startUpStopsAtAFailingStep()
    {
        // A folder where the database file belongs cannot be opened as a database.
        QVERIFY(QDir().mkpath(QDir(SQLiteManager::databaseFolder()).filePath(QStringLiteral("orvane_local.db"))));
        registerStubCloudServices();
        const std::optional<QString> error = orvaneMain(m_shell->mainWindow());
        QVERIFY(error.has_value());
        QVERIFY(error->startsWith(QStringLiteral("Orvane could not start: ")));
        QVERIFY(!MyApp::instance());
    }

private:
    std::unique_ptr<ShellFixture> m_shell;
};

QTEST_MAIN(TestMyApp)
#include "tst_my_app.moc"
