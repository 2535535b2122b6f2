#pragma once

#include "custom_code/actions/action_result.h"

#include <QString>

#include <exception>
#include <functional>

class SqliteDatabase;

// What the stores tell the user when the database refuses a change.
inline const QString kStoreSaveFailed = QStringLiteral("Couldn't save the change. Please try again.");

// Writes the store action's console line, "<action> failed: <error>", and gives the
// failure that the screen shows with `message`.
ActionResult storeFailure(const char *action, const std::exception &error, const QString &message);

// Runs one store action's statements on the open database. An error (no open
// database included) ends the action with its console line and the failure.
ActionResult runStoreWrite(const char *action, const QString &message,
                           const std::function<void(SqliteDatabase &)> &write);
