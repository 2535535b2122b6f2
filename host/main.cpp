/*
 * Starts the desktop program: it creates the QApplication, loads the configuration that lies
 * beside the executable, registers the services behind PlatformServices, hands over to orvaneMain
 * and then runs the event loop. Control goes straight down through main, and both a refused
 * configuration and an error from orvaneMain end in failStartup and exit status 1. Several
 * services take their addresses from the configuration and their time limits from appTimings, so
 * they are made after loading and before orvaneMain.
 */
#include "app_config.h"
#include "app_timings.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/firebase/firebase_config.h"
#include "document_rest_client.h"
#include "first_paint_reporter.h"
#include "identity_client.h"
#include "identity_rest_client.h"
#include "keychain_secret_store.h"
#include "main.h"
#include "model_routing_settings.h"
#include "my_app.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "update_checker.h"
#include "tessel/file_dialog_picker.h"
#include "tessel/tessel_video_player.h"
#include "url_opener.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>

namespace {

void failStartup(const QString &message)
{
    // Printed before the box opens, because the box blocks until someone closes it.
    std::fprintf(stderr, "%s\n", qPrintable(message));
    // Without a screen nobody could close the box, and the program would never end.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("orvane"), message);
}

} // namespace

int main(int argc, char *argv[])
{
    // Started first, so the first-paint time includes building QApplication, reading the
    // configuration and registering the services.
    QElapsedTimer clock;
    clock.start();
    TesselVideoPlayer::selectMediaBackend(); // read when the first player is made
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    // Built from the executable's folder, not the working directory, so it does not matter where
    // the program is launched from. applicationDirPath needs the application object made above.
    const QString configPath = QDir(QApplication::applicationDirPath()).filePath(AppConfig::fileName());
    const AppConfigResult config = loadAppConfig(configPath);
    if (!config.config) {
        failStartup(config.error);
        return 1;
    }

    setBundledAppConfig(*config.config);
    modelRoutingSettings() = {config.config->modelRoutingBaseUrl, config.config->makerWebsiteUrl.toString()};
    PlatformServices::setPreferences(
        std::make_unique<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFilePath()));
    PlatformServices::setUrlOpener(std::make_unique<DesktopUrlOpener>());
    PlatformServices::setFilePicker(std::make_unique<FileDialogPicker>());
    const AppTimings &timings = appTimings();
    using std::chrono::milliseconds;
    // Must come before setIdentity, which is given the address of this store.
    PlatformServices::setSecretStore(
        std::make_unique<KeychainSecretStore>(QStringLiteral("Orvane"), milliseconds(timings.secretStoreTimeoutMs)));
    PlatformServices::setIdentity(std::make_unique<IdentityRestClient>(
        *config.config, &PlatformServices::secretStore(), milliseconds(timings.accountCallTimeoutMs)));
    // Document calls carry the signed-in user's ID token (none: the call is refused).
    auto documents = std::make_unique<DocumentRestClient>(
        config.config->documentsBaseUrl, config.config->projectId, []() -> QCoro::Task<QString> {
            // Tested whenever a token is asked for, not once at registration; without an identity
            // client the token is an empty string.
            if (!PlatformServices::hasIdentity())
                co_return QString();
            co_return co_await PlatformServices::identity().idToken(false);
        },
        milliseconds(timings.accountCallTimeoutMs), milliseconds(timings.documentPollMs));
    PlatformServices::setDocuments(std::move(documents));
    setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(*config.config));
    PlatformServices::setUpdateChecker(std::make_unique<FeedUpdateChecker>(
        QApplication::applicationVersion(), std::chrono::milliseconds(timings.restCallTimeoutMs)));

    if (const std::optional<QString> error = orvaneMain()) {
        failStartup(*error);
        return 1;
    }

    // The reporter keeps a reference to clock, so clock must outlive it; as the later local it is
    // destroyed first.
    FirstPaintReporter reporter(clock, MyApp::instance()->mainWindow());
    if (FirstPaintReporter::requested())
        reporter.watch();

    return application.exec();
}
