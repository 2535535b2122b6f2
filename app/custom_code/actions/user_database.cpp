#include "user_database.h"

#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/stores/store_action.h"

ActionResult openUserDatabase(const QString &uid)
{
    try {
        SQLiteManager::openUserDatabase(uid);
    } catch (const std::exception &error) {
        // "Couldn't open your chats on this computer. Please try again."
        return storeFailure("openUserDatabase", error, QStringLiteral("s82zdy7r"));
    }
    return ActionResult::success();
}
