#pragma once

#include <QString>
#include <optional>

class QMainWindow;

// Starts the application inside a running QApplication, after the host has registered
// the platform services (preferences, identity and document clients, ...) and handed
// over the bundled configuration with setBundledAppConfig: prepares the process-wide
// services in order (cloud set-up, database, theme, language, app state), then makes
// the shell in `window` (the main window, which the host makes and keeps) and shows it.
// Returns the reason when a step fails; the later steps do not run and the shell is not
// made.
std::optional<QString> orvaneMain(QMainWindow &window);
