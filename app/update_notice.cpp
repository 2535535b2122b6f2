/*
 * Connects the update checker's signal to a coroutine that shows a message and, if the user
 * chooses so, opens the new version's page. Each signal starts its own detached task.
 */
#include "update_notice.h"

#include "detached_task.h"
#include "log_categories.h"
#include "platform_services.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_util.h"
#include "update_checker.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

// The parameters are taken by value so that the coroutine owns them while it waits for the dialog.
// The QPointer becomes null if the window is destroyed.
QCoro::Task<void> offerNewerVersion(QPointer<QWidget> window, QString version, QUrl page)
{
    if (!window)
        co_return;
    try {
        // Every argument is named before the await: g++ 12 miscompiles temporaries made
        // inside a co_await's arguments.
        const TsLocalizations texts = TsLocalizations::of(window);
        const QStringList buttons{texts.getText(QStringLiteral("k2rw7n4d")), texts.getText(QStringLiteral("p8vq3m1x"))};
        const QString title = texts.getText(QStringLiteral("u5hc9t2e"));
        const QString message = texts.getText(QStringLiteral("z6jd4s8a")).arg(version);
        const int choice = co_await showMessageDialog(window, title, message, buttons, 0);
        // A choice other than 1, or an invalid page, ends the task without opening anything. The
        // window is not used after the wait, so it needs no second check.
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
    // With window as the context object, the connection ends when the window is destroyed.
    QObject::connect(&PlatformServices::updateChecker(), &UpdateChecker::newerVersionAvailable, window,
                     [window = QPointer<QWidget>(window)](const QString &version, const QUrl &page) {
                         launchDetached(offerNewerVersion(window, version, page), QStringLiteral("update notice:"));
                     });
}
