/*
 * Gives the stores one shared way to change the database: runStoreWrite passes the open database
 * to the given function, and a std::exception from either becomes, through storeFailure, a log
 * line and a failure result.
 */
#include "store_action.h"

#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"

ActionResult storeFailure(const char *action, const std::exception &error, const QString &textKey)
{
    qCWarning(lcDb).noquote() << QString::fromLatin1(action) + QStringLiteral(" failed: ")
            + QString::fromUtf8(error.what());
    return ActionResult::ownTextFailure(textKey);
}

ActionResult runStoreWrite(const char *action, const QString &textKey,
                           const std::function<void(SqliteDatabase &)> &write)
{
    try {
        write(SQLiteManager::database());
        return ActionResult::success();
    } catch (const std::exception &error) {
        return storeFailure(action, error, textKey);
    }
}
