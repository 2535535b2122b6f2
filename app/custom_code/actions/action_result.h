#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a store or core action hands back to the screen that started it: success, or a
// failure with the text the screen shows in its notice bar. Screens never guess an
// outcome from a log line or an empty value.
class ActionResult
{
public:
    static ActionResult success() { return ActionResult(); }
    static ActionResult failure(QString message)
    {
        ActionResult result;
        result.m_failed = true;
        result.m_message = std::move(message);
        return result;
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // The failure's text for the user; empty on success.
    const QString &message() const { return m_message; }

private:
    bool m_failed = false;
    QString m_message;
};

// A value, or a failure with the text the screen shows.
template<typename T>
class ActionValue
{
public:
    static ActionValue success(T value)
    {
        ActionValue result;
        result.m_value = std::move(value);
        return result;
    }
    static ActionValue failure(QString message)
    {
        ActionValue result;
        result.m_message = std::move(message);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only on success.
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    // The failure's text for the user; empty on success.
    const QString &message() const { return m_message; }
    // Drops the value, keeping the outcome.
    ActionResult result() const { return ok() ? ActionResult::success() : ActionResult::failure(m_message); }

private:
    std::optional<T> m_value;
    QString m_message;
};
