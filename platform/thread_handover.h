#pragma once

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
    void resume() { std::exchange(waiter, {}).resume(); }
};

// Suspends the calling coroutine and calls `launch` with the hand-over, which starts the
// work elsewhere; that work fills the hand-over and has resume() called on the interface
// thread. Gives the value, or rethrows the exception. When `launch` cannot start the work
// it may fill the hand-over at once and return false: the caller then goes on without
// suspending.
template<typename T>
QCoro::Task<T> awaitHandover(std::function<bool(std::shared_ptr<ThreadHandover<T>>)> launch)
{
    struct Awaiter
    {
        std::shared_ptr<ThreadHandover<T>> handover;
        std::function<bool(std::shared_ptr<ThreadHandover<T>>)> launch;

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            handover->waiter = handle;
            return launch(handover);
        }
        void await_resume() const noexcept { }
    };

    const auto handover = std::make_shared<ThreadHandover<T>>();
    Awaiter awaiter{handover, std::move(launch)}; // named: g++ 12 mishandles a temporary awaiter
    co_await awaiter;
    if (handover->error)
        std::rethrow_exception(handover->error);
    if constexpr (!std::is_void_v<T>) {
        T value = std::move(*handover->value);
        co_return value;
    }
}
