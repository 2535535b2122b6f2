#pragma once

#include <QCoro/QCoroTask>

#include <exception>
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

// Awaits a task in a test and gives its value. An exception that the task ends with is
// thrown again here, so the test fails instead of waiting for ever (QCoro::waitFor alone
// never returns from a task that throws).
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    struct Outcome
    {
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr error;
    };
    auto capture = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                outcome.value = true;
            } else {
                outcome.value = co_await inner;
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    Outcome outcome = QCoro::waitFor(capture(std::move(task)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

template<typename Error, typename T>
AwaitOutcome<Error, T> awaitOutcome(QCoro::Task<T> task)
{
    AwaitOutcome<Error, T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            awaitTask(std::move(task));
            outcome.done = true;
        } else {
            outcome.value = awaitTask(std::move(task));
        }
    } catch (const Error &error) {
        outcome.error = error;
    }
    return outcome;
}
