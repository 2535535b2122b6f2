/*
 * Fills the PlatformServices registry, and the few settings kept outside it, from the loaded
 * configuration and appTimings. Each implementation is made here and handed over, so the
 * application reaches it through the registry and not by its concrete type. It has to run after
 * the application version is set and before anything asks for the services, such as the main
 * window that hostMain builds on the registered preferences.
 */
#include "register_native_plugins.h"

#include "app_config.h"
#include "app_timings.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/firebase/firebase_config.h"
#include "document_rest_client.h"
#include "identity_client.h"
#include "identity_rest_client.h"
#include "keychain_secret_store.h"
#include "model_routing_settings.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "tessel/file_dialog_picker.h"
#include "tessel/media_library.h"
#include "update_checker.h"
#include "url_opener.h"

#include <QCoreApplication>

#include <chrono>

void registerNativePlugins(const AppConfig &config)
{
    const AppTimings &timings = appTimings();
    using std::chrono::milliseconds;

    PlatformServices::setAudioPlayerFactory(MediaLibrary::audioPlayerFactory());
    // The version is read once, here, so hostMain sets it on the application before calling this
    // function.
    PlatformServices::setUpdateChecker(std::make_unique<FeedUpdateChecker>(
        QCoreApplication::applicationVersion(), milliseconds(timings.restCallTimeoutMs)));
    // Document calls carry the signed-in user's ID token (none: the call is refused). The
    // identity client is looked up at call time, so it may be registered after this.
    PlatformServices::setDocuments(std::make_unique<DocumentRestClient>(
        config.documentsBaseUrl, config.projectId,
        []() -> QCoro::Task<QString> {
            // Until an identity client is registered the token is an empty string; idToken is not
            // reached.
            if (!PlatformServices::hasIdentity())
                co_return QString();
            co_return co_await PlatformServices::identity().idToken(false);
        },
        milliseconds(timings.accountCallTimeoutMs), milliseconds(timings.documentPollMs)));
    setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(config));
    PlatformServices::setFilePicker(std::make_unique<FileDialogPicker>());

    // Must stay ahead of setIdentity: the identity client receives the address of the registered
    // store, so replacing the store later would leave it with the old address.
    PlatformServices::setSecretStore(
        std::make_unique<KeychainSecretStore>(QStringLiteral("Orvane"), milliseconds(timings.secretStoreTimeoutMs)));
    PlatformServices::setIdentity(std::make_unique<IdentityRestClient>(
        config, &PlatformServices::secretStore(), milliseconds(timings.accountCallTimeoutMs)));
    setBundledAppConfig(config);

    PlatformServices::setPreferences(
        std::make_unique<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFilePath()));
    PlatformServices::setUrlOpener(std::make_unique<DesktopUrlOpener>());

    modelRoutingSettings() = {config.modelRoutingBaseUrl, config.makerWebsiteUrl.toString()};
}
