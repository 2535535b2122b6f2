#pragma once

#include "app_config.h"

#include <stdexcept>

// The cloud project's settings as the host read them from the bundled configuration.
// The host hands them over before starting the application.
void setBundledAppConfig(const AppConfig &config);
bool hasBundledAppConfig();
// Only valid when hasBundledAppConfig().
const AppConfig &bundledAppConfig();
// Forgets the settings (tests only).
void clearBundledAppConfig();

class FirebaseInitError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Sets up the cloud application: checks that the bundled settings were handed over and
// that the host registered the identity and document clients. Throws FirebaseInitError
// with a sentence for the user when not.
void initFirebase();
