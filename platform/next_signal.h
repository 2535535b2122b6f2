#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <optional>
#include <type_traits>
#include <utility>

// Awaits the next emission of a one-argument signal, or the end of its sender, whichever
// comes first:
//     const std::optional<int> result = co_await nextSignal(dialog, &QDialog::finished);
// gives the signal's argument, with the sender still alive, or nothing when the sender was
// destroyed before the waiter resumed (or was gone already). After an emission the waiter
// resumes from the event loop, never inside the emission; when the sender is destroyed it
// resumes at once, so that no coroutine waits for good for an object that is gone. A
// widget's QPointers are still set while its destroyed() runs: judge by the result, not
// by a QPointer to the sender.
template<typename Sender, typename Arg>
class NextSignal
{
public:
    using Value = std::remove_cvref_t<Arg>;

    template<typename Owner>
    NextSignal(Sender *sender, void (Owner::*signal)(Arg))
        : m_sender(sender)
        , m_signal(signal)
    {
    }
    // g++ copies the awaiter into the coroutine frame; it connects only once suspended there.
    NextSignal(const NextSignal &other)
        : m_sender(other.m_sender)
        , m_signal(other.m_signal)
    {
    }
    NextSignal &operator=(const NextSignal &) = delete;
    ~NextSignal() { disconnect(); }

    bool await_ready() const noexcept { return !m_sender; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        Sender *sender = m_sender.data();
        m_emitted = QObject::connect(sender, m_signal, sender, [this, sender](Arg value) {
            m_value.emplace(value);
            QMetaObject::invokeMethod(sender, [this] { wake(); }, Qt::QueuedConnection);
        });
        m_destroyed = QObject::connect(sender, &QObject::destroyed, [this] {
            m_value.reset();
            wake();
        });
    }
    std::optional<Value> await_resume() { return std::move(m_value); }

private:
    void disconnect()
    {
        QObject::disconnect(m_emitted);
        QObject::disconnect(m_destroyed);
    }
    // Once only: the first of the queued wake-up after the emission and the sender's end.
    // A queued wake-up never comes after the sender's end, which drops it.
    void wake()
    {
        disconnect();
        if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume(); // may end the waiting coroutine, and with it this awaiter
    }

    QPointer<Sender> m_sender;
    void (Sender::*m_signal)(Arg);
    std::optional<Value> m_value;
    std::coroutine_handle<> m_waiter;
    QMetaObject::Connection m_emitted;
    QMetaObject::Connection m_destroyed;
};

template<typename Sender, typename Owner, typename Arg>
NextSignal<Sender, Arg> nextSignal(Sender *sender, void (Owner::*signal)(Arg))
{
    return NextSignal<Sender, Arg>(sender, signal);
}
