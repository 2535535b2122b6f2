#pragma once

#include "custom_code/actions/action_result.h"

#include <QStringList>

#include <QCoro/QCoroTask>

// Asks the service to delete the signed-in user's account. Only once it confirms,
// everything of that user on this computer goes too (removeLocalUserData); the value is
// the paths that could not be removed. When the service refuses or does not confirm,
// nothing local is touched and the failure holds the text to show. Signing out is left
// to the caller.
QCoro::Task<ActionValue<QStringList>> deleteMyAccountAndLocalData(bool forfeitAccepted);
