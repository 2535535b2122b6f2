#pragma once

#include "custom_code/actions/action_result.h"

#include <QString>

// Switches the local database to the file of the user with this id, or to the shared
// file when the user's own cannot be opened; an empty id leaves the open database as it
// is. Fails only when not even the shared file opens: the failure is logged and
// reported with an own text for the screen.
ActionResult openUserDatabase(const QString &uid);
