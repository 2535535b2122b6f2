// An inline coroutine (not a template) in a header: it is read in each file that includes
// it, also one that says no coroutine keyword itself.
#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

inline QCoro::Task<int> runHeld(std::function<int()> job)
{
    co_return job();
}

inline QCoro::Task<int> heldValue(std::shared_ptr<int> held)
{
    co_return co_await runHeld([held] { return *held; }); // planted: lambda
}
