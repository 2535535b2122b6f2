/*
 * Chains the account deletion at the service and the clean-up on this computer, with the service's
 * reply text deciding whether the second step runs.
 */
#include "delete_my_account.h"

#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "custom_code/actions/local_user_data.h"

QCoro::Task<ActionValue<QStringList>> deleteMyAccountAndLocalData(bool forfeitAccepted)
{
    // Taken before the call: the account, and with it the user, is gone after it.
    const QString uid = currentUserUid();
    const std::optional<QString> answer = co_await callDeleteMyAccount(forfeitAccepted);
    // An empty optional is unequal to any text, so a missing reply fails here too.
    if (answer != QLatin1String("deleted")) {
        const QString message = answer && !answer->isEmpty() ? *answer
                                                             : QStringLiteral("Could not delete the account. Please "
                                                                              "try again.");
        co_return ActionValue<QStringList>::failure(message);
    }
    // Paths left over still give a success, since the account itself is already gone.
    co_return ActionValue<QStringList>::success(removeLocalUserData(uid));
}
