#pragma once

#include "functions_error.h"

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

// The way to the cloud project's callable functions. The host picks the transport; the
// callers see only this.
class FunctionsClient
{
public:
    virtual ~FunctionsClient() = default;

    // Calls the callable `name` with `payload` (null: no payload) under the call time-out
    // and gives the returned data, with wrapped 64-bit integers unwrapped. Throws
    // FunctionsError.
    virtual QCoro::Task<QJsonValue> callFunction(QString name, QJsonValue payload) = 0;
};
