#pragma once

#include <QString>
#include <stdexcept>

// A failed callable function: the service's code in lower case with dashes
// ("permission-denied", "deadline-exceeded", "unavailable", "internal", ...), its
// message, and the name of the client that raised it. Either text may be empty when
// the service gave none.
class FunctionsError : public std::runtime_error
{
public:
    FunctionsError(QString code, QString message, QString plugin = QStringLiteral("firebase_functions"))
        : std::runtime_error((QStringLiteral("[") + plugin + QLatin1Char('/') + code + QStringLiteral("] ") + message)
                                 .toStdString())
        , m_code(std::move(code))
        , m_message(std::move(message))
        , m_plugin(std::move(plugin))
    {
    }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    QString plugin() const { return m_plugin; }

private:
    QString m_code;
    QString m_message;
    QString m_plugin;
};
