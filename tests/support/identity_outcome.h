#pragma once

#include "await_outcome.h"
#include "identity_client.h"

#include <optional>

// The outcome of an identity call in a test: its value, or the code and message of the
// IdentityError it threw (a void call gives true when it succeeded).
template<typename T>
struct Settled
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    QString code;
    QString message;
};

template<typename T>
Settled<T> settle(QCoro::Task<T> task)
{
    auto outcome = awaitOutcome<IdentityError>(std::move(task));
    Settled<T> result;
    if constexpr (std::is_void_v<T>) {
        if (outcome.done)
            result.value = true;
    } else {
        result.value = std::move(outcome.value);
    }
    if (outcome.error) {
        result.code = outcome.error->code();
        result.message = outcome.error->message();
    }
    return result;
}
