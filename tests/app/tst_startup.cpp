/*
 * Runs the program's whole start-up against stub cloud services and checks what the router shows
 * at each stage. A test registers the stubs, calls orvaneMain on the fixture's window, then drives
 * the shell by emitting user events straight on the AuthUserStreams singleton. The splash length
 * is a process-wide setting read through appTimings(), so a test that needs another value sets it
 * before start-up.
 */
#include "app_state.h"
#include "app_timings.h"
#include "auth/auth_user_streams.h"
#include "backend/firebase/firebase_config.h"
#include "backend/sqlite/sqlite_manager.h"
#include "document_client.h"
#include "main.h"
#include "my_app.h"
#include "orvane_auth_flow/auth_3_create/auth_3_create_widget.h"
#include "orvane_auth_flow/auth_3_verifyemail/auth_3_verifyemail_widget.h"
#include "platform_services.h"
#include "stub_cloud_services.h"
#include "tessel/nav/nav.h"
#include "shell_fixture.h"

#include <QElapsedTimer>
#include <QStackedWidget>
#include <QMainWindow>
#include <QTest>

namespace {

// Tells the loading page by its object name, so the page's class need not be known here.
bool showsSpinner(const TsRouter &router)
{
    return router.currentPage()->objectName() == QStringLiteral("tsLoadingPage");
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // QTest runs the tests on one TestStartup object, so the fixture has to be rebuilt for
        // each of them.
        m_shell = std::make_unique<ShellFixture>();
        appTimings().splashMs = 60;
    }
    // QTest calls this after a failed check too, so a test that returns early still gives up its
    // fixture.
    void cleanup() { m_shell.reset(); }

    // Nobody signed in: the spinner stays past the splash until the held user-less
    // event comes; then "/" is the create-account page.
    void signedOutStartShowsCreateAccount()
    {
        registerStubCloudServices();
        // No value means that start-up succeeded; on failure the optional holds the message.
        QCOMPARE(orvaneMain(m_shell->mainWindow()), std::nullopt);
        TsRouter &router = *MyApp::instance()->router();
        QCOMPARE(MyApp::instance()->page(), router.view());
        QVERIFY(showsSpinner(router));
        QTRY_VERIFY(!AppStateNotifier::instance().splashShowing());
        // One more turn of the event loop lets a page change queued at the splash's end happen
        // before the spinner is checked again.
        QCoreApplication::processEvents();
        QVERIFY(showsSpinner(router));

        emit AuthUserStreams::instance().userEvent(BaseAuthUser());
        QTRY_VERIFY(qobject_cast<Auth3Create *>(router.currentPage()));
        QCOMPARE(router.location(), QStringLiteral("/"));
    }

    void signedInStartShowsAuthGateAfterSplash()
    {
        registerStubCloudServices();
        appTimings().splashMs = 300; // long enough to see the spinner after the event
        // Started before orvaneMain, so the elapsed time covers the whole splash and 300 ms is a
        // true lower bound at the end.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(orvaneMain(m_shell->mainWindow()), std::nullopt);
        TsRouter &router = *MyApp::instance()->router();
        emit AuthUserStreams::instance().userEvent(signedInUser(QStringLiteral("alice")));
        QCoreApplication::processEvents();
        QVERIFY(showsSpinner(router));
        // The stub document service fails every read, so the gate, knowing no account
        // type, sends the user on to the verify page.
        QTRY_VERIFY(qobject_cast<Auth3Verifyemail *>(router.currentPage()));
        QVERIFY(clock.elapsed() >= appTimings().splashMs);
    }

    // A step that fails stops start-up with a message; the later steps do not run.
    void failingCloudSetUpStopsStartUp_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("configuration") << "configuration" << "cloud configuration bundled with the program was not loaded";
        QTest::newRow("identity") << "identity" << "no sign-in service";
        QTest::newRow("documents") << "documents" << "no cloud document service";
    }
    void failingCloudSetUpStopsStartUp()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        registerStubCloudServices();
        // The first row clears the stubs as a whole; the other two take one service out of a
        // registered set.
        if (missing == "configuration")
            clearStubCloudServices();
        else if (missing == "identity")
            PlatformServices::setIdentity(nullptr);
        else
            PlatformServices::setDocuments(nullptr);

        const std::optional<QString> error = orvaneMain(m_shell->mainWindow());
        QVERIFY(error.has_value());
        QVERIFY2(error->startsWith(QStringLiteral("Orvane could not start: ")), qPrintable(*error));
        QVERIFY2(error->contains(message), qPrintable(*error));
        // An open database or a live shell would show that a later step had run.
        QVERIFY(!SQLiteManager::hasDatabase());
        QVERIFY(!MyApp::instance());
    }

    void languageAndThemeKeepRouteAndUser()
    {
        registerStubCloudServices();
        QCOMPARE(orvaneMain(m_shell->mainWindow()), std::nullopt);
        MyApp &shell = *MyApp::instance();
        TsRouter &router = *shell.router();
        emit AuthUserStreams::instance().userEvent(signedInUser(QStringLiteral("alice")));
        QTRY_VERIFY(qobject_cast<Auth3Verifyemail *>(router.currentPage()));
        router.pushNamed(QStringLiteral("UserProfile"));
        // Kept to compare by address: the page must be the same widget afterwards, not a rebuilt
        // one.
        QWidget *profile = router.currentPage();

        shell.setLocale(QStringLiteral("ar"));
        shell.setThemeMode(ThemeMode::Dark);
        QCoreApplication::processEvents();
        QCOMPARE(shell.router(), &router);
        QCOMPARE(shell.page(), router.view());
        // The profile was pushed on top of the verify page, so both locations must remain, in this
        // order.
        QCOMPARE(router.locations(), (QStringList{"/auth3Verifyemail", "/userProfile"}));
        QCOMPARE(router.currentPage(), profile);
        QVERIFY(AppStateNotifier::instance().loggedIn());
        QCOMPARE(*AppStateNotifier::instance().authUser()->uid, QStringLiteral("alice"));
        // The page was built under the earlier theme, so this shows that a theme change reaches
        // existing widgets.
        QCOMPARE(profile->palette().color(QPalette::Window), TesselTheme::dark().primaryBackground());
    }

private:
    std::unique_ptr<ShellFixture> m_shell;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
