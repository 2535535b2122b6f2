/*
 * Reads and changes the chats stored in SQLite, mostly by passing each call on to SQLiteManager.
 * The two reads are plain functions with their own try blocks, since they give back a value or
 * nothing; the changes go through runStoreWrite, which turns an exception into a logged failure.
 * Those changes are coroutines that await nothing, so each has finished its database work by the
 * time the call returns its task.
 */
#include "chats_store.h"

#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "store_action.h"

namespace {

const QString kListFailed = QStringLiteral("3gox8k3g"); // "Couldn't load your chats. Please try again."

// A value of the row, or nothing when that column cannot be read.
template<class Read>
auto leniently(Read read) -> std::optional<std::decay_t<decltype(read())>>
{
    try {
        return read();
    } catch (const std::exception &) {
        return std::nullopt; // the card shows that value empty; the chat stays listed and whole
    }
}

HistoryChat historyChatOf(qint64 id, const GetAllChatsRow &row)
{
    HistoryChat chat;
    chat.id = id;
    // Two fallbacks: the inner one covers an absent title, the outer one a title whose read
    // throws.
    chat.title = leniently([&] { return row.title().value_or(QString()); }).value_or(QString());
    // parseSqliteDate gives an optional itself, so leniently wraps it twice;
    // value_or(std::nullopt) takes off the outer layer, and a read that throws ends like a missing
    // date.
    chat.createdAt = leniently([&] { return parseSqliteDate(row.createdAt()); }).value_or(std::nullopt);
    chat.updatedAt = leniently([&] { return parseSqliteDate(row.updatedAt()); }).value_or(std::nullopt);
    // Only 1 counts as starred, so an unreadable flag, replaced by 0, reads as unstarred.
    chat.starred = leniently([&] { return row.isStarred(); }).value_or(0) == 1;
    return chat;
}
} // namespace

ActionValue<QList<qint64>> listChats(bool starredOnly, const QString &searchText)
{
    try {
        return ActionValue<QList<qint64>>::success(SQLiteManager::instance().getAllChatIds(starredOnly, searchText));
    } catch (const std::exception &error) {
        return ActionValue<QList<qint64>>::failure(storeFailure("getAllChats", error, kListFailed));
    }
}

std::optional<HistoryChat> readHistoryChat(qint64 chatId)
{
    try {
        const std::optional<GetAllChatsRow> row = SQLiteManager::instance().getChat(chatId);
        if (row)
            return historyChatOf(chatId, *row);
    } catch (const std::exception &error) {
        // Called for its log line alone; the result is dropped, and the caller gets the same
        // nothing as for a chat that is gone.
        storeFailure("getChat", error, kListFailed);
    }
    return std::nullopt;
}

QCoro::Task<ActionResult> createChat(qint64 chatId)
{
    co_return runStoreWrite("createChat", kSendFailed,
                            [chatId](SqliteDatabase &) { SQLiteManager::instance().createChat(chatId); });
}

QCoro::Task<ActionValue<qint64>> savePrompt(qint64 chatId, QString mediaPaths, QString promptText)
{
    // Filled through the lambda's reference capture; runStoreWrite calls the lambda before it
    // returns, so the id is set when saved is tested.
    qint64 promptId = 0;
    const ActionResult saved = runStoreWrite("savePrompt", kSendFailed, [&](SqliteDatabase &) {
        promptId = SQLiteManager::instance().savePrompt(chatId, mediaPaths, promptText);
    });
    if (!saved)
        co_return ActionValue<qint64>::failure(saved);
    co_return ActionValue<qint64>::success(promptId);
}

QCoro::Task<ActionResult> toggleChatStarred(qint64 chatId)
{
    co_return runStoreWrite("toggleStarred", kStoreSaveFailed,
                            [chatId](SqliteDatabase &) { SQLiteManager::instance().toggleStarred(chatId); });
}

QCoro::Task<ActionResult> renameChat(qint64 chatId, QString title)
{
    co_return runStoreWrite("updateChatTitle", kStoreSaveFailed, [chatId, &title](SqliteDatabase &) {
        SQLiteManager::instance().updateChatTitle(chatId, title);
    });
}

QCoro::Task<ActionResult> deleteChat(qint64 chatId)
{
    co_return runStoreWrite("deleteChat", kStoreSaveFailed,
                            [chatId](SqliteDatabase &) { SQLiteManager::instance().deleteChat(chatId); });
}

QCoro::Task<ActionResult> setChatProject(qint64 chatId, qint64 projectId)
{
    if (projectId <= 0)
        co_return ActionResult::success();
    co_return runStoreWrite("setChatProject", kStoreSaveFailed, [chatId, projectId](SqliteDatabase &db) {
        db.execute(QStringLiteral("UPDATE chats SET project_id = ? WHERE id = ?;"), {projectId, chatId});
        // loadProfileProjects sorts by updated_at, so this moves the project to the front of that
        // list.
        db.execute(QStringLiteral("UPDATE projects SET updated_at = CURRENT_TIMESTAMP WHERE id = ?;"), {projectId});
    });
}
