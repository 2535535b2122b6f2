/*
 * Checks inside one test process that registering the native plugins makes the services answer,
 * that the main window's place survives through the preferences, and that closing that window ends
 * the event loop. Tests run within a fresh environment object made before them and dropped after
 * them, once the cloud functions and the bundled configuration have been cleared. Window places
 * travel as compact JSON text, built by a helper both to plant a stored value and to compare one
 * read back. The loopback addresses are only handed over or compared; no test waits for a reply
 * from them.
 */
#include "app_config.h"
#include "app_preferences.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/firebase/firebase_config.h"
#include "main_vellum_window.h"
#include "model_routing_settings.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "register_native_plugins.h"
#include "tessel/file_dialog_picker.h"
#include "tessel/modal_overlay.h"
#include "tessel/ts_appearance.h"
#include "test_environment.h"

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Goes through the real parser instead of filling the fields by hand, so the JSON here has to keep
// the shape that parseAppConfig accepts.
AppConfig loopbackConfig()
{
    const QString origin = QStringLiteral("http://127.0.0.1:9");
    const QJsonObject config{
        {"project", QJsonObject{{"projectId", "orvane-test"}, {"apiKey", "test-key"}, {"functionsRegion", "us-central1"}}},
        {"services", QJsonObject{{"identity", origin + "/identity"},
                                 {"token", origin + "/token"},
                                 {"documents", origin + "/documents"},
                                 {"functions", origin + "/functions/us-central1-orvane-test"},
                                 {"modelRouting", origin + "/routing"},
                                 {"updates", origin + "/updates"},
                                 {"makerWebsite", origin + "/"}}}};
    const AppConfigResult result = parseAppConfig(QJsonDocument(config).toJson(), QStringLiteral("orvane.json"));
    // QVERIFY returns without a value and cannot be used in this function; qFatal ends the
    // process, so the dereference below is reached only with a configuration.
    if (!result.config)
        qFatal("test configuration rejected: %s", qPrintable(result.error));
    return *result.config;
}

// QJsonObject writes its keys in sorted order, so equal places give equal text: QRect(20, 30, 500,
// 400) becomes {"height":400,"maximized":false,"width":500,"x":20,"y":30}.
// closingTheMainWindowQuits compares that whole text.
QString geometryText(const QRect &rect, bool maximized = false)
{
    const QJsonObject object{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()},
                             {"height", rect.height()}, {"maximized", maximized}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Runs the event loop until the application quits; a program that stays alive fails
// instead of hanging.
int runUntilQuit()
{
    // After ten seconds the guard exits with 2, which the caller's comparison with 0 turns into a
    // failure. Being local, it cannot fire into a later loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(10000);
    return QApplication::exec();
}

} // namespace

class TestHost : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row, so a stored
    // geometry does not reach the next row.
    void init() { m_environment = std::make_unique<TestEnvironment>(); }
    void cleanup()
    {
        setCloudFunctions(nullptr);
        clearBundledAppConfig();
        m_environment.reset();
    }

    void registrationLeavesEveryServiceAnswering()
    {
        // Empties the services first, so that what answers below was put there by the registration
        // and not by the test environment.
        PlatformServices::reset();
        registerNativePlugins(loopbackConfig());

        const std::vector<std::pair<const char *, std::function<bool()>>> answers{
            {"preferences", [] { return PlatformServices::hasPreferences(); }},
            {"secret store", [] { return &PlatformServices::secretStore() != nullptr; }},
            {"identity", [] { return PlatformServices::hasIdentity(); }},
            {"documents", [] { return PlatformServices::hasDocuments(); }},
            {"functions", [] { return hasCloudFunctions(); }},
            {"URL opener", [] { return &PlatformServices::urlOpener() != nullptr; }},
            {"file picker", [] { return &PlatformServices::filePicker() != nullptr; }},
            {"update checker", [] { return PlatformServices::hasUpdateChecker(); }},
            {"cloud set-up", [] { return hasBundledAppConfig() && bundledAppConfig().projectId == "orvane-test"; }},
            {"model routing", [] { return modelRoutingSettings().baseUrl == QUrl("http://127.0.0.1:9/routing"); }},
        };
        // Inside the loop `answers` is the single check and hides the table of that name; the
        // range expression still means the table. The label becomes the failure message.
        for (const auto &[name, answers] : answers)
            QVERIFY2(answers(), name);
    }

    // The window comes back where it was left, through the preferences file.
    void geometryRoundTrip()
    {
        const QString file = QDir(m_environment->rootPath()).filePath(QStringLiteral("prefs.json"));
        const QRect left(40, 60, 600, 420); // fits the 800 x 600 offscreen screen
        {
            // The inner scope destroys the first window and its store before the second pair is
            // made, so the file is the only way the rectangle can reach them.
            JsonFilePreferencesStore preferences(file);
            MainVellumWindow window(preferences);
            window.setGeometry(left);
            window.keepGeometry();
        }
        JsonFilePreferencesStore preferences(file);
        MainVellumWindow window(preferences);
        QCOMPARE(window.geometry(), left);
    }

    void unusableGeometryFallsBackToDefault_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("none") << QString();
        QTest::newRow("off every screen") << geometryText(QRect(5000, 4000, 600, 400));
        // The centre is ((700 + 1299) / 2, (500 + 899) / 2) = (999, 699), outside an 800 x 600
        // screen although the top left corner is on it.
        QTest::newRow("partly off, centre outside") << geometryText(QRect(700, 500, 600, 400));
        QTest::newRow("empty size") << geometryText(QRect(10, 10, 0, 400));
        QTest::newRow("not an object") << QStringLiteral("[1,2,3]");
        QTest::newRow("a field missing") << QStringLiteral(R"({"x":1,"y":1,"width":600})");
    }
    void unusableGeometryFallsBackToDefault()
    {
        QFETCH(QString, stored);
        PreferencesStore &preferences = PlatformServices::preferences();
        // Only the "none" row holds a null string; for it nothing is written, which tests a
        // missing entry rather than an empty one.
        if (!stored.isNull())
            AppPreferences::windowGeometry.write(preferences, stored);
        MainVellumWindow window(preferences);
        // The default is larger than the 800 x 600 offscreen screen and overhangs it, so its size
        // and centre are checked, not whether it fits.
        const QRect expected = MainVellumWindow::defaultGeometry();
        QCOMPARE(expected.size(), QSize(1280, 800));
        QCOMPARE(expected.center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        QCOMPARE(window.geometry(), expected);
    }

    // Closing the main window ends the program although windows it opened are still
    // open, and the window's place is kept on the way out.
    void closingTheMainWindowQuits()
    {
        PreferencesStore &preferences = PlatformServices::preferences();
        FileDialogPicker picker;
        // The optional lets the picking begin later although it is declared here, so that on
        // return it is destroyed after the window and before the picker it came from.
        std::optional<QCoro::Task<std::optional<QList<PickedFile>>>> picking;
        MainVellumWindow window(preferences);
        TsAppearance appearance;
        appearance.setMainWindow(&window);
        const QRect left(20, 30, 500, 400);
        window.setGeometry(left);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The app's own dialog and bottom sheet live inside the window.
        ModalOverlay::open(&window, new QLabel(QStringLiteral("dialog")), ModalOverlay::Placement::Centre, 0);
        ModalOverlay::open(&window, new QLabel(QStringLiteral("sheet")), ModalOverlay::Placement::BottomSheet, 0);
        // The app's file dialog, opened while no window is active, and a window of its own
        // with the main window as parent (as the full-screen player is).
        QApplication::setActiveWindow(nullptr);
        // The task is not awaited: it has to be still pending when the main window closes.
        picking.emplace(picker.pickFiles());
        // open() returns at once, where exec() would hold the test in a loop of its own. The
        // window owns the dialog as its parent.
        auto *dialog = new QDialog(&window);
        dialog->open();
        // An anchored popup.
        auto *popup = new QMenu(&window);
        popup->addAction(QStringLiteral("item"));
        popup->popup(window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(popup));

        // The close has to happen inside the loop that runUntilQuit starts, since a quit asked for
        // before exec() has no effect.
        QTimer::singleShot(0, &window, &QWidget::close);
        QCOMPARE(runUntilQuit(), 0);
        QCOMPARE(AppPreferences::windowGeometry.read(preferences), std::optional<QString>(geometryText(left)));
    }

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

QTEST_MAIN(TestHost)
#include "tst_host.moc"
