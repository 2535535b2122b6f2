#pragma once

#include <QString>
#include <stdexcept>

// A failure a service reported: its code (lower case with dashes, or the service's own
// form where callers map it) and a message that can be shown to the user. Neither ever
// holds a password or a token.
class CodedError : public std::runtime_error
{
public:
    CodedError(QString code, QString message)
        : CodedError(std::move(code), std::move(message), QString())
    {
    }
    QString code() const { return m_code; }
    QString message() const { return m_message; }

protected:
    // what() gives whatText, or the message when whatText is empty.
    CodedError(QString code, QString message, const QString &whatText)
        : std::runtime_error((whatText.isEmpty() ? message : whatText).toStdString())
        , m_code(std::move(code))
        , m_message(std::move(message))
    {
    }

private:
    QString m_code;
    QString m_message;
};
