#include "shell_fixture.h"

#include "app_state.h"
#include "app_timings.h"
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
    AppStateNotifier::instance().resetForTesting();
    TsAppState::instance().resetToDefaultsForTesting();
    appTimings() = AppTimings();
}
