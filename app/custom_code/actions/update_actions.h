#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

// The update check over the registered UpdateChecker. A newer version is reported by
// the checker's newerVersionAvailable signal, which the shell turns into a message.

// Sets the checker up once per process: the feed address and the daily schedule. A
// failure is only logged; the next call tries again.
QCoro::Task<void> initAutoUpdater();
// Sets up when needed, then starts one check: "ok" once started, else "failed".
QCoro::Task<QString> checkForUpdatesNow();

// The configured update address followed by "/appcast-macos.xml".
QUrl updateFeedUrl();
// Forgets the set-up (tests only).
void resetAutoUpdaterForTesting();
