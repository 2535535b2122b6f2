#pragma once

#include <QString>
#include <optional>

// Starts the application inside a running QApplication, after the host has registered
// the platform services: prepares the process-wide services in order, then makes and
// shows the shell. Returns the reason when a step fails; the shell is then not made.
std::optional<QString> orvaneMain();
