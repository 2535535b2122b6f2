#pragma once

#include "detached_task.h"
#include "log_categories.h"
#include "thread_handover.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <utility>

// A few threads, each with an event loop of its own, that read network replies away from
// the interface thread: a long reply read there costs the interface nothing but its start
// and its result. Work goes to the least busy thread; threads start as work needs them, up
// to half the machine's cores (at least two), and end as the application object goes: the
// tasks of each end there (task_end.h), so that a read still running runs on to its end,
// and its network managers go with their own threads and connections.
namespace NetworkThreads {

// Runs `job` on the least busy thread. The job must call the `done` it is given once, on
// that thread, when the work it started there has ended.
void start(std::function<void(std::function<void()> done)> job);
// Runs `job` on the interface thread, unless the application is already gone.
void backToInterface(std::function<void()> job);

} // namespace NetworkThreads

// Runs the coroutine that `work` makes on a network thread, to its end there, and gives
// its value (or rethrows its exception) on the interface thread, which must be the
// caller's. What `work` captures is used on that other thread: values, not shared state.
template<typename T>
QCoro::Task<T> onNetworkThread(std::function<QCoro::Task<T>()> work)
{
    struct There
    {
        static QCoro::Task<> run(std::shared_ptr<ThreadHandover<T>> handover, std::function<QCoro::Task<T>()> work,
                                 std::function<void()> done)
        {
            try {
                T value = co_await work();
                handover->value = std::move(value);
            } catch (...) {
                handover->error = std::current_exception();
            }
            NetworkThreads::backToInterface([handover] { handover->resume(); });
            done();
        }
    };
    return awaitHandover<T>([work = std::move(work)](std::shared_ptr<ThreadHandover<T>> handover) {
        NetworkThreads::start([handover, work](std::function<void()> done) {
            launchDetached(There::run(handover, work, std::move(done)), QStringLiteral("network read:"), lcNet());
        });
        return true;
    });
}
