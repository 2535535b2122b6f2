#pragma once

#include "task_end.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

template<typename... Args>
struct SignalValue
{
    using Type = std::monostate;
};
template<typename Arg>
struct SignalValue<Arg>
{
    using Type = std::remove_cvref_t<Arg>;
};

// Awaits the next emission of a signal of at most one argument, or the end of its sender,
// whichever comes first:
//     const std::optional<int> result = co_await nextSignal(dialog, &QDialog::finished);
// gives the signal's argument (std::monostate for a signal without one), with the sender
// still alive, or nothing when the sender was destroyed before the waiter resumed (or
// was gone already), when the time-out given passed first, or when the tasks of the
// thread end (task_end.h). After an emission the waiter resumes from the event loop,
// never inside the emission; when the sender is destroyed it resumes at once, so that no
// coroutine waits for good for an object that is gone. A widget's QPointers are still
// set while its destroyed() runs: judge by the result, not by a QPointer to the sender.
template<typename Sender, typename... Args>
class NextSignal
{
    static_assert(sizeof...(Args) <= 1, "a signal of at most one argument");

public:
    using Value = typename SignalValue<Args...>::Type;

    template<typename Owner>
    NextSignal(Sender *sender, void (Owner::*signal)(Args...), std::chrono::milliseconds timeout)
        : m_sender(sender)
        , m_signal(signal)
        , m_timeout(timeout)
    {
    }
    // g++ copies the awaiter into the coroutine frame; it connects only once suspended there.
    NextSignal(const NextSignal &other) : m_sender(other.m_sender), m_signal(other.m_signal), m_timeout(other.m_timeout)
    {
    }
    NextSignal &operator=(const NextSignal &) = delete;
    ~NextSignal() { disconnect(); }

    bool await_ready() const noexcept { return !m_sender || TaskEnd::reached(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        m_self = std::make_shared<NextSignal *>(this);
        Sender *sender = m_sender.data();
        m_emitted = QObject::connect(sender, m_signal, sender, [this, sender](Args... values) {
            if (m_value)
                return;
            m_value.emplace(values...);
            // Through a weak handle, so that a wake-up still queued once this awaiter has
            // gone (its waiter ended for another reason) does nothing.
            QMetaObject::invokeMethod(
                sender,
                [self = std::weak_ptr<NextSignal *>(m_self)] {
                    if (const std::shared_ptr<NextSignal *> awaiter = self.lock())
                        (*awaiter)->wake();
                },
                Qt::QueuedConnection);
        });
        m_destroyed = QObject::connect(sender, &QObject::destroyed, [this] { wakeEmpty(); });
        m_end.emplace([this] { wakeEmpty(); });
        if (m_timeout.count() >= 0) {
            m_timer = std::make_unique<QTimer>();
            m_timer->setSingleShot(true);
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] { wakeEmpty(); });
            m_timer->start(m_timeout);
        }
    }
    std::optional<Value> await_resume() { return std::move(m_value); }

private:
    void disconnect()
    {
        QObject::disconnect(m_emitted);
        QObject::disconnect(m_destroyed);
        m_end.reset();
        m_timer.reset();
    }
    void wakeEmpty()
    {
        m_value.reset();
        wake();
    }
    // Once only: the first of the queued wake-up after the emission, the sender's end,
    // the time-out and the end of the tasks. A queued wake-up never comes after the
    // sender's end, which drops it.
    void wake()
    {
        if (m_timer)
            m_timer->stop();
        QObject::disconnect(m_emitted);
        QObject::disconnect(m_destroyed);
        if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume(); // may end the waiting coroutine, and with it this awaiter
    }

    QPointer<Sender> m_sender;
    void (Sender::*m_signal)(Args...);
    std::chrono::milliseconds m_timeout;
    std::optional<Value> m_value;
    std::coroutine_handle<> m_waiter;
    QMetaObject::Connection m_emitted;
    QMetaObject::Connection m_destroyed;
    std::optional<TaskEndWatch> m_end;
    std::unique_ptr<QTimer> m_timer;
    std::shared_ptr<NextSignal *> m_self;
};

template<typename Sender, typename Owner, typename... Args>
NextSignal<Sender, Args...> nextSignal(Sender *sender, void (Owner::*signal)(Args...),
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
{
    return NextSignal<Sender, Args...>(sender, signal, timeout);
}
