#pragma once

#include <QJsonValue>
#include <QString>

// Whether a JSON value is given at all: neither missing nor null.
bool isJsonPresent(const QJsonValue &value);

// The text form of a JSON value as the user or the log sees it: a text as itself, a
// whole number without a fraction, true/false/null, objects and lists as compact JSON.
QString jsonTextForm(const QJsonValue &value);

// The text form of a present value; the empty text for a missing or null one.
QString jsonTextOrEmpty(const QJsonValue &value);
