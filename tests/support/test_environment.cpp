/*
 * Points the process's home, data, configuration and documents folders at a temporary folder, then
 * registers the preferences store and the URL opener. The destructor resets PlatformServices while
 * the folder still exists; the environment variables keep their values until the next environment
 * sets them.
 */
#include "test_environment.h"

#include "fake_url_opener.h"
#include "platform_services.h"
#include "preferences_store.h"

#include <QStandardPaths>
#include <QtGlobal>

TestEnvironment::TestEnvironment()
{
    qputenv("HOME", m_root.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_root.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_root.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (m_root.path() + QStringLiteral("/Documents")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    PlatformServices::setPreferences(std::make_unique<JsonFilePreferencesStore>(QString()));
    auto opener = std::make_unique<FakeUrlOpener>();
    // Taken before the move hands the opener over.
    m_urlOpener = opener.get();
    PlatformServices::setUrlOpener(std::move(opener));
}

TestEnvironment::~TestEnvironment()
{
    PlatformServices::reset();
}
