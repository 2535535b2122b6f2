/*
 * Prepares the platform's update checker and starts manual checks. initAutoUpdater hands over the
 * feed address, then the interval, and sets the ready flag only after both succeed; a failure is
 * logged and the next call tries again. checkForUpdatesNow goes through it first and reports "ok"
 * or "failed" for the check alone.
 */
#include "update_actions.h"

#include "app_timings.h"
#include "backend/firebase/firebase_config.h"
#include "log_categories.h"
#include "platform_services.h"
#include "update_checker.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace {

bool &updaterReady()
{
    static bool ready = false;
    return ready;
}

UpdateChecker &checker()
{
    if (!PlatformServices::hasUpdateChecker())
        throw std::runtime_error("no update checker is available");
    return PlatformServices::updateChecker();
}

} // namespace

QUrl updateFeedUrl()
{
    if (!hasBundledAppConfig() || bundledAppConfig().updatesBaseUrl.isEmpty())
        return {};
    QUrl url = bundledAppConfig().updatesBaseUrl;
    QString path = url.path();
    // A base path of "/app//" is cut to "/app", so the result is "/app/appcast-macos.xml" with
    // single slashes.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/appcast-macos.xml"));
    return url;
}

QCoro::Task<void> initAutoUpdater()
{
    if (updaterReady())
        co_return;
    try {
        const QUrl feed = updateFeedUrl();
        if (feed.isEmpty())
            throw std::runtime_error("no update address is configured");
        // The checker may be destroyed while the call below is awaited; QPointer then turns null,
        // which the test after it catches.
        QPointer<UpdateChecker> updates = &checker();
        co_await updates->setFeedUrl(feed);
        if (!updates)
            throw std::runtime_error("the update checker went away");
        // Integer division turns 500 ms into 0, which max raises to 1 second; 3600000 ms gives
        // 3600.
        co_await updates->setScheduledCheckInterval(
            std::chrono::seconds(std::max(1, appTimings().updateCheckIntervalMs / 1000)));
        updaterReady() = true;
    } catch (const std::exception &error) {
        qCInfo(lcNet).noquote() << QStringLiteral("ORVANE updater: init failed: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<QString> checkForUpdatesNow()
{
    co_await initAutoUpdater();
    try {
        co_await checker().checkForUpdates(true);
    } catch (const std::exception &error) {
        qCInfo(lcNet).noquote() << QStringLiteral("ORVANE updater: manual check failed: ") + QString::fromUtf8(error.what());
        co_return QStringLiteral("failed");
    }
    co_return QStringLiteral("ok");
}

void resetAutoUpdaterForTesting()
{
    updaterReady() = false;
}
