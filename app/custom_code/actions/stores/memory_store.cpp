#include "memory_store.h"

#include "app_state.h"
#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"

namespace {

// The masker makes the table with the same statement, whichever of the two runs first.
const QString kCreateMaskWords = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS mask_words (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT NOT NULL UNIQUE "
    "COLLATE NOCASE);");

void logFailure(const char *action, const std::exception &error)
{
    qCInfo(lcDb).noquote() << QString::fromLatin1(action) + QStringLiteral(" failed: ")
            + QString::fromUtf8(error.what());
}

void showMemory(bool enabled, const QString &text)
{
    TsAppState &state = TsAppState::instance();
    state.update([&state, enabled, text] {
        state.userMemoryEnabled = enabled;
        state.userMemoryText = text;
    });
}

} // namespace

QCoro::Task<void> loadUserMemory()
{
    try {
        const QList<SqlRow> rows = SQLiteManager::database().query(
            QStringLiteral("SELECT enabled, about_me FROM user_memory WHERE id = 1;"));
        bool enabled = false;
        QString aboutMe;
        if (!rows.isEmpty()) {
            const QVariant flag = rows.first().value(QStringLiteral("enabled"));
            enabled = !flag.isNull() && flag.toLongLong() == 1;
            const QVariant text = rows.first().value(QStringLiteral("about_me"));
            aboutMe = text.isNull() ? QString() : text.toString();
        }
        showMemory(enabled, aboutMe);
    } catch (const std::exception &error) {
        logFailure("loadUserMemory", error);
    }
    co_return;
}

QCoro::Task<bool> saveUserMemory(bool enabled, QString aboutMe)
{
    const QString trimmed = aboutMe.trimmed();
    bool stored = false;
    try {
        SQLiteManager::database().execute(
            QStringLiteral(
                "UPDATE user_memory SET enabled = ?, about_me = ?, updated_at = CURRENT_TIMESTAMP WHERE id = 1;"),
            {enabled ? 1 : 0, trimmed});
        showMemory(enabled, trimmed);
        stored = true;
    } catch (const std::exception &error) {
        logFailure("saveUserMemory", error);
    }
    co_return stored;
}

QCoro::Task<void> setMemoryEnabled(bool enabled)
{
    SQLiteManager::database().execute(
        QStringLiteral("UPDATE user_memory SET enabled = ?, updated_at = CURRENT_TIMESTAMP WHERE id = 1"),
        {enabled ? 1 : 0});
    co_return;
}

QCoro::Task<QStringList> loadMaskWords()
{
    QStringList words;
    try {
        SqliteDatabase &db = SQLiteManager::database();
        db.execute(kCreateMaskWords);
        for (const SqlRow &row :
             db.query(QStringLiteral("SELECT word FROM mask_words ORDER BY word COLLATE NOCASE;"))) {
            const QVariant word = row.value(QStringLiteral("word"));
            words.append(word.isNull() ? QString() : word.toString());
        }
    } catch (const std::exception &error) {
        logFailure("loadMaskWords", error);
        words.clear();
    }
    co_return words;
}

QCoro::Task<void> addMaskWord(QString word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        co_return;
    try {
        SqliteDatabase &db = SQLiteManager::database();
        db.execute(kCreateMaskWords);
        db.execute(QStringLiteral("INSERT OR IGNORE INTO mask_words (word) VALUES (?);"), {trimmed});
    } catch (const std::exception &error) {
        logFailure("addMaskWord", error);
    }
}

QCoro::Task<void> removeMaskWord(QString word)
{
    try {
        SQLiteManager::database().execute(QStringLiteral("DELETE FROM mask_words WHERE word = ? COLLATE NOCASE;"),
                                          {word.trimmed()});
    } catch (const std::exception &error) {
        logFailure("removeMaskWord", error);
    }
    co_return;
}
