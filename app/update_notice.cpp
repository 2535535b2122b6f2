#include "update_notice.h"

#include "detached_task.h"
#include "log_categories.h"
#include "platform_services.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_util.h"
#include "update_checker.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

QCoro::Task<void> offerNewerVersion(QPointer<QWidget> window, QString version, QUrl page)
{
    if (!window)
        co_return;
    try {
        // Built before the await: g++ 12 cannot compile this list inside the co_await.
        const QStringList buttons{QStringLiteral("Later"), QStringLiteral("Open page")};
        const int choice = co_await showMessageDialog(window, QStringLiteral("Update available"),
                                                      QStringLiteral("Orvane %1 is available.").arg(version),
                                                      buttons, 0);
        if (choice == 1 && page.isValid())
            launchURL(page.toString(), LinkKind::SecurePage);
    } catch (const std::exception &error) {
        qCInfo(lcUi).noquote() << QStringLiteral("update notice failed: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

void installUpdateNotice(QWidget *window)
{
    if (!PlatformServices::hasUpdateChecker())
        return;
    QObject::connect(&PlatformServices::updateChecker(), &UpdateChecker::newerVersionAvailable, window,
                     [window = QPointer<QWidget>(window)](const QString &version, const QUrl &page) {
                         launchDetached(offerNewerVersion(window, version, page), QStringLiteral("update notice:"));
                     });
}
