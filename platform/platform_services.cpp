#include "platform_services.h"

#include "preferences_store.h"
#include "url_opener.h"

#include <QtGlobal>

namespace {
std::unique_ptr<PreferencesStore> &preferencesSlot()
{
    static std::unique_ptr<PreferencesStore> slot;
    return slot;
}

std::unique_ptr<UrlOpener> &urlOpenerSlot()
{
    static std::unique_ptr<UrlOpener> slot;
    return slot;
}
} // namespace

PreferencesStore &PlatformServices::preferences()
{
    Q_ASSERT_X(preferencesSlot(), "PlatformServices", "no preferences store registered");
    return *preferencesSlot();
}

void PlatformServices::setPreferences(std::unique_ptr<PreferencesStore> store)
{
    preferencesSlot() = std::move(store);
}

bool PlatformServices::hasPreferences()
{
    return preferencesSlot() != nullptr;
}

UrlOpener &PlatformServices::urlOpener()
{
    Q_ASSERT_X(urlOpenerSlot(), "PlatformServices", "no URL opener registered");
    return *urlOpenerSlot();
}

void PlatformServices::setUrlOpener(std::unique_ptr<UrlOpener> opener)
{
    urlOpenerSlot() = std::move(opener);
}

void PlatformServices::reset()
{
    preferencesSlot().reset();
    urlOpenerSlot().reset();
}
