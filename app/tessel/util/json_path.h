#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// Reads a value out of JSON by path. The paths understood are "$" followed by any chain
// of ".name", "['name']" (or double quotes), "[n]" (a negative n counts from the end),
// ".*" and "[*]" (every member of a map or list).
// - no match, or a single match that is JSON null: absent;
// - one match: its value; with asList a value that is not a list becomes a one-element
//   list, a list stays as it is;
// - two or more matches: a list of them in match order (whatever asList says).
// An unreadable path matches nothing (and logs a warning).
std::optional<QJsonValue> getJsonField(const QJsonValue &json, const QString &path, bool asList = false);
