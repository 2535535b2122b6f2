#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// One thread that reads and encodes the user's files (attachments) away from the
// interface thread, so a large file costs the interface nothing but its start and its
// result. Jobs run one after the other in the order given. The thread starts with the
// first job and ends with the application object.
namespace FileThreads {

// Runs `job` on the file thread (made on first use), unless there is no application object.
void start(std::function<void()> job);
// Runs `job` on the interface thread, unless the application is already gone.
void backToInterface(std::function<void()> job);

} // namespace FileThreads

// Runs `work` on the file thread and gives its value (or rethrows its exception) on the
// interface thread, which must be the caller's. What `work` captures is used on the
// other thread: values, not shared state.
template<typename T>
QCoro::Task<T> onFileThread(std::function<T()> work)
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
        std::function<T()> work;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            outcome->waiter = handle;
            FileThreads::start([outcome = outcome, work = std::move(work)] {
                try {
                    outcome->value = work();
                } catch (...) {
                    outcome->error = std::current_exception();
                }
                FileThreads::backToInterface([outcome] { std::exchange(outcome->waiter, {}).resume(); });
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
