#pragma once

#include "custom_code/actions/action_result.h"

#include <QString>

#include <exception>
#include <functional>

class SqliteDatabase;

// The key of what the stores tell the user when the database refuses a change ("Couldn't
// save the change. Please try again.").
inline const QString kStoreSaveFailed = QStringLiteral("86kv4s5g");

// Writes the store action's console line, "<action> failed: <error>", and gives the
// failure that the screen shows with the own text of the key `textKey`.
ActionResult storeFailure(const char *action, const std::exception &error, const QString &textKey);

// Runs one store action's statements on the open database. An error (no open
// database included) ends the action with its console line and the failure.
ActionResult runStoreWrite(const char *action, const QString &textKey,
                           const std::function<void(SqliteDatabase &)> &write);
