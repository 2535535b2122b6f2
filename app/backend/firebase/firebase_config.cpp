/*
 * Keeps the handed-over settings in one process-wide optional and checks the start-up conditions.
 * setBundledAppConfig must run before initFirebase, which throws at the first thing it finds
 * missing.
 */
#include "firebase_config.h"

#include "platform_services.h"

#include <optional>

namespace {

std::optional<AppConfig> &bundled()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::optional<AppConfig> config;
    return config;
}

} // namespace

void setBundledAppConfig(const AppConfig &config)
{
    bundled() = config;
}

bool hasBundledAppConfig()
{
    return bundled().has_value();
}

const AppConfig &bundledAppConfig()
{
    Q_ASSERT_X(bundled(), "bundledAppConfig", "no configuration handed over");
    return *bundled();
}

void clearBundledAppConfig()
{
    bundled().reset();
}

void initFirebase()
{
    if (!hasBundledAppConfig())
        throw FirebaseInitError("the cloud configuration bundled with the program was not loaded.");
    if (!PlatformServices::hasIdentity())
        throw FirebaseInitError("no sign-in service is available.");
    if (!PlatformServices::hasDocuments())
        throw FirebaseInitError("no cloud document service is available.");
}
