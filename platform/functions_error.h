#pragma once

#include "coded_error.h"

#include <QByteArray>
#include <QString>

// A failed callable function: the service's code in lower case with dashes
// ("permission-denied", "deadline-exceeded", "unavailable", "internal", ...), its
// message, and the name of the client that raised it. Either text may be empty when
// the service gave none.
class FunctionsError : public CodedError
{
public:
    FunctionsError(QString code, QString message, QString plugin = QStringLiteral("firebase_functions"))
        : FunctionsError(std::move(code), std::move(message), std::move(plugin), 0)
    {
    }

    // The "internal" failure of a reply that held no usable result. Its message is
    // "HTTP <status>: " and the start of the body (at most kMaxBodyBytesShown bytes);
    // what() names only the code and the status, so a reply body never reaches a log.
    static FunctionsError fromReply(int httpStatus, const QByteArray &body,
                                    QString plugin = QStringLiteral("firebase_functions"));
    static constexpr qsizetype kMaxBodyBytesShown = 2048;

    QString plugin() const { return m_plugin; }
    // The HTTP status of a reply without a usable result; 0 for every other failure.
    int httpStatus() const { return m_httpStatus; }

private:
    FunctionsError(QString code, QString message, QString plugin, int httpStatus);

    QString m_plugin;
    int m_httpStatus = 0;
};
