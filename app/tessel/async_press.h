#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// An asynchronous press handler of a button.
using AsyncPressHandler = std::function<QCoro::Task<void>()>;

// Starts one press of a button that runs its handler at most once at a time: marks the
// button loading, awaits the handler, and clears the mark again if the button is still
// there. A handler that fails never throws into the event loop: its error is logged
// once, prefixed with `what`, and the notice bar tells the user that the action failed
// (in words of our own: an error's text is not for the user), and the button is ready
// for the next press. Handlers report the failures they expect themselves. The end of
// the program's tasks (task_end.h) is no failure: a press cut short by it ends with a
// debug line only.
void startGuardedPress(QPointer<QWidget> button, AsyncPressHandler handler,
                       std::function<void(bool loading)> setLoading, QString what);
