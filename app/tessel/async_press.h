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
// once, prefixed with `what`, shown in the notice bar, and the button is ready for the
// next press.
void startGuardedPress(QPointer<QWidget> button, AsyncPressHandler handler,
                       std::function<void(bool loading)> setLoading, QString what);
