#pragma once

#include <memory>

class PreferencesStore;
class UrlOpener;

// The platform implementations that the application reaches. The host registers the
// real ones at start-up; tests register fakes. Asking for one that was never
// registered is a programming error.
class PlatformServices
{
public:
    static PreferencesStore &preferences();
    static void setPreferences(std::unique_ptr<PreferencesStore> store);
    static bool hasPreferences();

    static UrlOpener &urlOpener();
    static void setUrlOpener(std::unique_ptr<UrlOpener> opener);

    // Drops every registered implementation (tests use it between cases).
    static void reset();
};
