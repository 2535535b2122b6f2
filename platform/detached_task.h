#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <utility>

// Starts a task that nobody awaits. Its failure never reaches the event loop: an
// exception is logged once in `category`, prefixed with `what`, and dropped. This is the
// one way to start such a task; a screen that must tell the user about a failure awaits
// the action's result instead. The task is counted as pending until it ends.
void launchDetached(QCoro::Task<> task, QString what, const QLoggingCategory &category);
// The same, logged in the interface's category.
void launchDetached(QCoro::Task<> task, QString what);

namespace DetachedTask {
template<typename T>
QCoro::Task<> withoutResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace DetachedTask

// A task whose result nobody wants (a push whose page's result nobody reads).
template<typename T>
void launchDetached(QCoro::Task<T> task, QString what)
{
    launchDetached(DetachedTask::withoutResult(std::move(task)), std::move(what));
}

// The `what` of every detached task that has not ended yet, of every thread.
QStringList pendingDetachedTasks();

// Ends the program's tasks (task_end.h) on the calling thread, which must be the
// interface thread: every task of it still waiting then runs on to its end and frees
// itself. The tasks found waiting are logged. A read still running on a network thread
// is left to its thread, which ends it as the application object goes (network_threads.h)
// and whose result nobody takes; it is logged, as is any other task still pending after
// that. The host calls this once its event loop has stopped, before the application
// object goes.
void endDetachedTasks();
