#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a store or core action hands back to the screen that started it: success, or a
// failure with the text the screen shows in its notice bar. Screens never guess an
// outcome from a log line or an empty value.
//
// A failure's text is either one of the application's own texts, named by its key in the
// translation table, which the screen shows in the language in force (failureText()), or
// a text that is shown as it is: one that came from outside, or one the design fixes in
// English.
class ActionResult
{
public:
    static ActionResult success() { return ActionResult(); }
    // A failure whose text is shown as it is.
    static ActionResult failure(QString message)
    {
        ActionResult result;
        result.m_failed = true;
        result.m_message = std::move(message);
        return result;
    }
    // A failure told with one of the application's own texts, by its key.
    static ActionResult ownTextFailure(QString textKey)
    {
        ActionResult result;
        result.m_failed = true;
        result.m_textKey = std::move(textKey);
        return result;
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // The failure's text as it is shown; empty on success and for an own text.
    const QString &message() const { return m_message; }
    // The key of the failure's own text; empty otherwise.
    const QString &textKey() const { return m_textKey; }

private:
    bool m_failed = false;
    QString m_message;
    QString m_textKey;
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
    static ActionValue failure(QString message) { return failure(ActionResult::failure(std::move(message))); }
    // Passes on another action's failure with its text.
    static ActionValue failure(ActionResult why)
    {
        ActionValue result;
        result.m_failure = why.ok() ? ActionResult::failure(QString()) : std::move(why);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only on success.
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    // The failure's text as it is shown, or the key of its own text; both empty on success.
    const QString &message() const { return m_failure.message(); }
    const QString &textKey() const { return m_failure.textKey(); }
    // Drops the value, keeping the outcome.
    ActionResult result() const { return ok() ? ActionResult::success() : m_failure; }

private:
    std::optional<T> m_value;
    ActionResult m_failure;
};
