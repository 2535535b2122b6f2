#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// Reads a value out of JSON by a JSONPath query (RFC 9535, the whole language).
// - no match, or a single match that is JSON null: absent;
// - one match: its value; with asList a value that is not a list becomes a one-element
//   list, a list stays as it is;
// - two or more matches: a list of them in match order (whatever asList says).
// An invalid query matches nothing and logs one warning.
std::optional<QJsonValue> getJsonField(const QJsonValue &json, const QString &path, bool asList = false);
