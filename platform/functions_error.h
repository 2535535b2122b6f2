#pragma once

#include "coded_error.h"

#include <QString>

// A failed callable function: the service's code in lower case with dashes
// ("permission-denied", "deadline-exceeded", "unavailable", "internal", ...), its
// message, and the name of the client that raised it. Either text may be empty when
// the service gave none.
class FunctionsError : public CodedError
{
public:
    FunctionsError(QString code, QString message, QString plugin = QStringLiteral("firebase_functions"))
        : CodedError(code, message, QStringLiteral("[") + plugin + QLatin1Char('/') + code + QStringLiteral("] ") + message)
        , m_plugin(std::move(plugin))
    {
    }
    QString plugin() const { return m_plugin; }

private:
    QString m_plugin;
};
