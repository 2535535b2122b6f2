#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

// An asynchronous press handler of a button.
using AsyncPressHandler = std::function<QCoro::Task<void>()>;

// Starts one press of a button that runs its handler at most once at a time: a press
// while the handler of an earlier press of the same button still runs starts nothing.
// Otherwise it marks the button loading (through `setLoading`, which a button without a
// busy look leaves empty), awaits the handler, and clears the mark again if the button
// is still there. A handler that fails never throws into the event loop: its error is
// logged once, prefixed with `what`, and the notice bar tells the user that the action
// failed (in words of our own: an error's text is not for the user), and the button is
// ready for the next press. Handlers report the failures they expect themselves. The end
// of the program's tasks (task_end.h) is no failure: a press cut short by it ends with a
// debug line only.
void startGuardedPress(QPointer<QWidget> button, AsyncPressHandler handler,
                       std::function<void(bool loading)> setLoading, QString what);

// Whether a guarded press of the button is still running.
bool isPressRunning(const QWidget *button);

// Tells what became of a handler that the user started (a press, a change of a control)
// and that ended with `error` (none: it succeeded), as the guarded press does: a failure
// is logged once as "<what> failed: <error>" and told in the notice bar in words of our
// own, beside `context` while it lives; the end of the program's tasks is no failure and
// gives a debug line only.
void tellHandlerOutcome(QWidget *context, const QString &what, const std::exception_ptr &error);

// The handler of a press that pushes the named route from `context` (nav.h). It ends when
// the pushed page goes, so a guarded press of it pushes the page once, however often it is
// pressed while that page shows.
AsyncPressHandler pushingPress(QPointer<QWidget> context, QString routeName,
                               std::optional<QVariantMap> extra = std::nullopt);

// Makes every emission of `pressed` of `button` a guarded press running `handler`: for
// press widgets without a busy look of their own (tap areas, chips, plain buttons).
template<typename Button, typename Signal>
void connectGuardedPress(Button *button, Signal pressed, AsyncPressHandler handler, QString what)
{
    QObject::connect(button, pressed, button, [button, handler = std::move(handler), what = std::move(what)] {
        startGuardedPress(button, handler, {}, what);
    });
}
