#include "async_press.h"

#include "detached_task.h"
#include "log_categories.h"
#include "task_end.h"
#include "tessel/internationalization.h"
#include "tessel/nav/nav.h"
#include "tessel/notice_bar.h"

#include <exception>

namespace {

// "Something went wrong. Please try again."
const QString kPressFailedKey = QStringLiteral("w3kd9x2m");
// Set on a button while a guarded press of it runs.
constexpr char kPressRunning[] = "orvanePressRunning";

void markRunning(QWidget *button, bool running, const std::function<void(bool loading)> &setLoading)
{
    button->setProperty(kPressRunning, running);
    if (setLoading)
        setLoading(running);
}

QCoro::Task<> runGuardedPress(QPointer<QWidget> button, AsyncPressHandler handler,
                              std::function<void(bool loading)> setLoading, QString what)
{
    std::exception_ptr error;
    try {
        if (handler)
            co_await handler();
    } catch (...) {
        error = std::current_exception();
    }
    if (button)
        markRunning(button, false, setLoading);
    tellHandlerOutcome(button, what + QStringLiteral(" press"), error);
}

} // namespace

void startGuardedPress(QPointer<QWidget> button, AsyncPressHandler handler,
                       std::function<void(bool loading)> setLoading, QString what)
{
    if (!button || isPressRunning(button))
        return;
    markRunning(button, true, setLoading);
    QString label = what;
    launchDetached(runGuardedPress(std::move(button), std::move(handler), std::move(setLoading), std::move(what)),
                   std::move(label));
}

bool isPressRunning(const QWidget *button)
{
    return button && button->property(kPressRunning).toBool();
}

void tellHandlerOutcome(QWidget *context, const QString &what, const std::exception_ptr &error)
{
    if (!error)
        return;
    QString failure;
    bool ended = false;
    try {
        std::rethrow_exception(error);
    } catch (const TaskEnded &) {
        ended = true;
    } catch (const std::exception &thrown) {
        failure = QString::fromUtf8(thrown.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The program is ending: whatever its wait gave, the handler was cut short, and the
    // window it would tell about it may be gone.
    if (ended || TaskEnd::reached()) {
        qCDebug(lcUi).noquote() << what + QStringLiteral(" ended with the program");
        return;
    }
    qCWarning(lcUi).noquote() << what + QStringLiteral(" failed: ") + failure;
    // The user acted and waited: that it failed is theirs to see, also when the control
    // has gone (the notice then shows in the main window).
    showNoticeSnackBar(context, TsLocalizations::of(context).getText(kPressFailedKey));
}

AsyncPressHandler pushingPress(QPointer<QWidget> context, QString routeName, std::optional<QVariantMap> extra)
{
    return [context, routeName, extra]() -> QCoro::Task<void> {
        const QueryParameters noQuery;
        if (context)
            co_await pushNamed(context, routeName, noQuery, extra);
    };
}
