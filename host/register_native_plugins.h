#pragma once

struct AppConfig;

// Registers every platform implementation that the application reaches, in one place and
// in a fixed order: the update checker, documents, callable functions,
// the file picker, the secret store with authentication, the cloud set-up, preferences,
// the URL opener, then the model-routing addresses. Kinds with nothing to set up here
// (standard folders, drag and drop, the clipboard, the video player, the database) are
// Qt's own or the application's.
void registerNativePlugins(const AppConfig &config);
