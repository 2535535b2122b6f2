#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A few threads, each with an event loop of its own, that read network replies away from
// the interface thread: a long reply read there costs the interface nothing but its start
// and its result. Work goes to the least busy thread; threads start as work needs them, up
// to half the machine's cores (at least two), and end with the application object.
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
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };
    struct Handover
    {
        std::shared_ptr<Outcome> outcome;
        std::function<QCoro::Task<T>()> work;

        static QCoro::Task<> runThere(std::shared_ptr<Outcome> outcome, std::function<QCoro::Task<T>()> work,
                                      std::function<void()> done)
        {
            try {
                T value = co_await work();
                outcome->value = std::move(value);
            } catch (...) {
                outcome->error = std::current_exception();
            }
            NetworkThreads::backToInterface([outcome] { std::exchange(outcome->waiter, {}).resume(); });
            done();
        }

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            outcome->waiter = handle;
            NetworkThreads::start([outcome = outcome, work = std::move(work)](std::function<void()> done) {
                runThere(outcome, work, std::move(done));
            });
        }
        void await_resume() const noexcept { }
    };

    const auto outcome = std::make_shared<Outcome>();
    Handover handover{outcome, std::move(work)}; // named: g++ 12 mishandles a temporary awaiter
    co_await handover;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    T value = std::move(*outcome->value);
    co_return value;
}
