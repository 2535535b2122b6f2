#include "shell_fixture.h"

#include "app_state.h"
#include "app_timings.h"
#include "auth/auth_util.h"
#include "backend/sqlite/sqlite_manager.h"
#include "my_app.h"
#include "stub_cloud_services.h"
#include "tessel/internationalization.h"
#include "tessel/nav/app_state_notifier.h"
#include "tessel/tessel_theme.h"

ShellFixture::ShellFixture()
{
    TesselTheme::initialize();
    TsLocalizations::initialize();
    appTimings() = AppTimings();
    appTimings().animationsEnabled = false;
    appTimings().themeChangeMs = 0;
    AppStateNotifier::instance().resetForTesting();
    TsAppState::instance().resetToDefaultsForTesting();
}

ShellFixture::~ShellFixture()
{
    delete MyApp::instance();
    if (SQLiteManager::hasDatabase())
        SQLiteManager::closeDatabase();
    clearStubCloudServices();
    // The cached user document lives for the whole process: the next test's sign-in of the
    // same account must wait for its own document, not find this one's.
    setCurrentUserRecord(std::nullopt);
    AppStateNotifier::instance().resetForTesting();
    TsAppState::instance().resetToDefaultsForTesting();
    appTimings() = AppTimings();
}
