#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <type_traits>

// Awaits a task in a test and gives either its value or the error it threw. (A task
// that throws inside QCoro::waitFor would never end the wait.)
template<typename Error, typename T>
struct AwaitOutcome
{
    std::optional<T> value;
    std::optional<Error> error;
};

template<typename Error>
struct AwaitOutcome<Error, void>
{
    bool done = false;
    std::optional<Error> error;
};

template<typename Error, typename T>
AwaitOutcome<Error, T> awaitOutcome(QCoro::Task<T> task)
{
    auto capture = [](QCoro::Task<T> inner) -> QCoro::Task<AwaitOutcome<Error, T>> {
        AwaitOutcome<Error, T> outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                outcome.done = true;
            } else {
                outcome.value = co_await inner;
            }
        } catch (const Error &error) {
            outcome.error = error;
        }
        co_return outcome;
    };
    return QCoro::waitFor(capture(std::move(task)));
}
