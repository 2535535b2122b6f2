/*
 * Keeps the user's memory, read and written as the user_memory row with id 1, and the list of mask
 * words. Loading and saving the memory also copy it into TsAppState through showMemory, and only
 * after the database call has succeeded, so a failure leaves the shown values alone. The mask
 * words do not go into the app state here; loadMaskWords returns them to its caller instead.
 */
#include "memory_store.h"

#include "app_state.h"
#include "backend/sqlite/sqlite_manager.h"
#include "store_action.h"

namespace {

// The masker makes the table with the same statement, whichever of the two runs first.
const QString kCreateMaskWords = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS mask_words (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT NOT NULL UNIQUE "
    "COLLATE NOCASE);");

// The keys of what the memory store tells the user: "Couldn't save the setting. Please try
// again.", "Couldn't load your memory. ..." and "Couldn't load your mask words. ...".
const QString kSettingFailed = QStringLiteral("pthp1d0w");
const QString kMemoryLoadFailed = QStringLiteral("39blg5u6");
const QString kWordsLoadFailed = QStringLiteral("g7p82pjn");

void showMemory(bool enabled, const QString &text)
{
    TsAppState &state = TsAppState::instance();
    // Both fields are set inside one update call, from copies of the arguments.
    state.update([&state, enabled, text] {
        state.userMemoryEnabled = enabled;
        state.userMemoryText = text;
    });
}
} // namespace



QCoro::Task<ActionResult> loadUserMemory()
{
    try {
        const QList<SqlRow> rows = SQLiteManager::database().query(
            QStringLiteral("SELECT enabled, about_me FROM user_memory WHERE id = 1;"));
        // These defaults stand when the row does not exist: memory off and no text.
        bool enabled = false;
        QString aboutMe;
        if (!rows.isEmpty()) {
            const QVariant flag = rows.first().value(QStringLiteral("enabled"));
            // Only 1 means on, which matches the 1 or 0 that the writes below bind; null or 2
            // reads as off.
            enabled = !flag.isNull() && flag.toLongLong() == 1;
            const QVariant text = rows.first().value(QStringLiteral("about_me"));
            aboutMe = text.isNull() ? QString() : text.toString();
        }
        showMemory(enabled, aboutMe);
    } catch (const std::exception &error) {
        co_return storeFailure("loadUserMemory", error, kMemoryLoadFailed);
    }
    co_return ActionResult::success();
}

QCoro::Task<ActionResult> saveUserMemory(bool enabled, QString aboutMe)
{
    // Trimmed once, so that the stored text and the one shown afterwards are the same.
    const QString trimmed = aboutMe.trimmed();
    const ActionResult stored = runStoreWrite("saveUserMemory", kSettingFailed, [&](SqliteDatabase &db) {
        db.execute(
            QStringLiteral(
                "UPDATE user_memory SET enabled = ?, about_me = ?, updated_at = CURRENT_TIMESTAMP WHERE id = 1;"),
            {enabled ? 1 : 0, trimmed});
    });
    if (stored)
        showMemory(enabled, trimmed);
    co_return stored;
}

QCoro::Task<ActionResult> setMemoryEnabled(bool enabled)
{
    co_return runStoreWrite("setMemoryEnabled", kSettingFailed, [enabled](SqliteDatabase &db) {
        db.execute(QStringLiteral("UPDATE user_memory SET enabled = ?, updated_at = CURRENT_TIMESTAMP WHERE id = 1"),
                   {enabled ? 1 : 0});
    });
}

QCoro::Task<ActionValue<QStringList>> loadMaskWords()
{
    QStringList words;
    try {
        SqliteDatabase &db = SQLiteManager::database();
        // Creating the table first lets a database that has had no mask words give an empty list
        // instead of a missing-table error.
        db.execute(kCreateMaskWords);
        for (const SqlRow &row :
             db.query(QStringLiteral("SELECT word FROM mask_words ORDER BY word COLLATE NOCASE;"))) {
            const QVariant word = row.value(QStringLiteral("word"));
            words.append(word.isNull() ? QString() : word.toString());
        }
    } catch (const std::exception &error) {
        co_return ActionValue<QStringList>::failure(storeFailure("loadMaskWords", error, kWordsLoadFailed));
    }
    co_return ActionValue<QStringList>::success(words);
}

QCoro::Task<ActionResult> addMaskWord(QString word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        co_return ActionResult::success();
    co_return runStoreWrite("addMaskWord", kStoreSaveFailed, [&trimmed](SqliteDatabase &db) {
        db.execute(kCreateMaskWords);
        // The column is UNIQUE with NOCASE, so once "Anna" is stored, adding "ANNA" is ignored
        // without an error and "Anna" keeps its spelling.
        db.execute(QStringLiteral("INSERT OR IGNORE INTO mask_words (word) VALUES (?);"), {trimmed});
    });
}

QCoro::Task<ActionResult> removeMaskWord(QString word)
{
    // Trimmed as in addMaskWord, so " Anna " finds the stored "Anna"; a word that is not in the
    // table deletes nothing and still succeeds.
    const QString trimmed = word.trimmed();
    co_return runStoreWrite("removeMaskWord", kStoreSaveFailed, [&trimmed](SqliteDatabase &db) {
        db.execute(QStringLiteral("DELETE FROM mask_words WHERE word = ? COLLATE NOCASE;"), {trimmed});
    });
}
