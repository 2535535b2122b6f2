#include "async_press.h"

#include "detached_task.h"
#include "log_categories.h"
#include "task_end.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"

#include <exception>
#include <optional>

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
    std::optional<QString> failure;
    bool ended = false;
    try {
        if (handler)
            co_await handler();
    } catch (const TaskEnded &) {
        ended = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (button)
        markRunning(button, false, setLoading);
    // The program is ending: whatever its wait gave, the press was cut short, and the
    // window it would tell about it may be gone.
    if (ended || (failure && TaskEnd::reached())) {
        qCDebug(lcUi).noquote() << what + QStringLiteral(" press ended with the program");
        co_return;
    }
    if (!failure)
        co_return;
    qCWarning(lcUi).noquote() << what + QStringLiteral(" press failed: ") + *failure;
    // The user pressed and waited: that it failed is theirs to see, also when the button
    // has gone (the notice then shows in the main window).
    QWidget *context = button.data();
    showNoticeSnackBar(context, TsLocalizations::of(context).getText(kPressFailedKey));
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
