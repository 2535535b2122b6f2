#pragma once

#include "functions_client.h"

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

// The process's callable functions client; the host sets it at start-up, tests set
// their own.
void setCloudFunctions(std::shared_ptr<FunctionsClient> functions);
bool hasCloudFunctions();

// Calls the callable `name` with `payload` (null: no payload) under the call time-out
// and gives the returned data, with wrapped 64-bit integers unwrapped. Throws
// FunctionsError, also when no client was set ("internal").
QCoro::Task<QJsonValue> callCloudFunction(QString name, QJsonValue payload = QJsonValue::Null);
