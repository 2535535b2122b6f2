#pragma once

#include "task_end.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// What work on another thread hands back to the coroutine waiting for it on the interface
// thread: its value or its exception, and the waiter to resume.
template<typename T>
struct ThreadHandover
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    // Resumes the waiter; call it on the interface thread once value or error is set.
    // Nothing once the waiter has gone on without the work (the tasks ended).
    void resume()
    {
        if (std::coroutine_handle<> waiting = std::exchange(waiter, {}))
            waiting.resume();
    }
};

// Suspends the calling coroutine and calls `launch` with the hand-over, which starts the
// work elsewhere; that work fills the hand-over and has resume() called on the interface
// thread. Gives the value, or rethrows the exception. When `launch` cannot start the work
// it may fill the hand-over at once and return false: the caller then goes on without
// suspending. When the tasks of the interface thread end first (task_end.h), the caller
// goes on without the work's result and gets TaskEnded; the work still runs to its end.
template<typename T>
QCoro::Task<T> awaitHandover(std::function<bool(std::shared_ptr<ThreadHandover<T>>)> launch)
{
    // Held by the frame: g++ may await a copy of the awaiter.
    struct Ending
    {
        std::optional<TaskEndWatch> watch;
        bool ended = false;
    };
    struct Awaiter
    {
        std::shared_ptr<ThreadHandover<T>> handover;
        std::function<bool(std::shared_ptr<ThreadHandover<T>>)> launch;
        Ending *ending;

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            handover->waiter = handle;
            if (!launch(handover))
                return false;
            // The work's thread may still fill the hand-over: once ended, it is not read.
            ending->watch.emplace([ending = ending, handover = handover] {
                ending->ended = true;
                handover->resume();
            });
            return true;
        }
        void await_resume() const noexcept { }
    };

    if (TaskEnd::reached())
        throw TaskEnded();
    const auto handover = std::make_shared<ThreadHandover<T>>();
    Ending ending;
    Awaiter awaiter{handover, std::move(launch), &ending}; // named: g++ 12 mishandles a temporary awaiter
    co_await awaiter;
    ending.watch.reset();
    if (ending.ended)
        throw TaskEnded();
    if (handover->error)
        std::rethrow_exception(handover->error);
    if constexpr (!std::is_void_v<T>) {
        T value = std::move(*handover->value);
        co_return value;
    }
}
