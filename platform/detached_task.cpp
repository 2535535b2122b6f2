#include "detached_task.h"

#include "log_categories.h"
#include "task_end.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <exception>
#include <utility>

namespace {

// The detached tasks not yet ended, by a number of their own. Network threads start
// theirs too.
struct Pending
{
    QMutex mutex;
    quint64 lastId = 0;
    QHash<quint64, QString> tasks;
};

Pending &pending()
{
    static Pending state;
    return state;
}

quint64 enter(const QString &what)
{
    Pending &state = pending();
    const QMutexLocker lock(&state.mutex);
    state.tasks.insert(++state.lastId, what);
    return state.lastId;
}

void leave(quint64 id)
{
    Pending &state = pending();
    const QMutexLocker lock(&state.mutex);
    state.tasks.remove(id);
}

QCoro::Task<> runLogged(QCoro::Task<> task, QString what, const QLoggingCategory *category, quint64 id)
{
    try {
        co_await std::move(task);
    } catch (const TaskEnded &) {
        qCDebug(*category).noquote() << what << "ended with the program";
    } catch (const std::exception &error) {
        qCWarning(*category).noquote() << what << error.what();
    } catch (...) {
        qCWarning(*category).noquote() << what << "unknown error";
    }
    leave(id);
}

} // namespace

void launchDetached(QCoro::Task<> task, QString what, const QLoggingCategory &category)
{
    // The task runs on; its frame frees itself when it ends. Destroying the frame of a
    // task still waiting would not do: with QCoro 0.8 the tasks it awaits would stay
    // suspended (a Task that goes while its coroutine runs only lets go of it), and one
    // of them resuming later would resume the destroyed frame. A task still waiting when
    // the program ends is therefore made to end (endDetachedTasks()).
    const quint64 id = enter(what);
    QCoro::Task<> running = runLogged(std::move(task), std::move(what), &category, id);
    Q_UNUSED(running)
}

void launchDetached(QCoro::Task<> task, QString what)
{
    launchDetached(std::move(task), std::move(what), lcUi());
}

QStringList pendingDetachedTasks()
{
    Pending &state = pending();
    const QMutexLocker lock(&state.mutex);
    return state.tasks.values();
}

void endDetachedTasks()
{
    const QStringList waiting = pendingDetachedTasks();
    if (!waiting.isEmpty())
        qCInfo(lcUi).noquote() << QStringLiteral("Ending the tasks still waiting: ") + waiting.join(QLatin1Char(' '));
    TaskEnd::reach();
    for (const QString &what : pendingDetachedTasks())
        qCWarning(lcUi).noquote() << what << "still pending at the end of the program";
}
