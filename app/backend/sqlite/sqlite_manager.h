#pragma once

#include "backend/sqlite/sqlite_database.h"
#include "backend/sqlite/sqlite_rows.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Holds the one database handle of the process. Start-up opens the shared file
// "orvane_local.db"; a sign-in switches to the user's own "orvane_<uid>.db". A missing
// or empty file is first made as a copy of the seed resource, and the schema is kept
// current at every open. Every operation reads the handle when it runs.
class SQLiteManager
{
public:
    static SQLiteManager &instance();

    // Opens the shared file and runs the schema upkeep. Throws SqliteError when the
    // file cannot be opened; a failure of the upkeep is only logged.
    static void initialize();
    // The same for the file of the given database name (without ".db").
    void reopen(const QString &name);
    // Switches to the signed-in user's file, falling back to the shared one. An empty
    // uid changes nothing. Throws only when the fallback fails too.
    static void openUserDatabase(const QString &uid);

    // The open handle, seeding the file first when it is missing or empty. A file that
    // is no database fails here, not at its first statement.
    static std::unique_ptr<SqliteDatabase> initializeDatabaseFromDbFile(const QString &name);
    static void ensureOrvaneSchema();

    // The open handle. Throws SqliteError when none is open.
    static SqliteDatabase &database();
    static bool hasDatabase();
    // Changes with every open, so a long operation can tell that the handle it began
    // on has been replaced (by a change of user) before it writes.
    static quint64 databaseEpoch();
    static void closeDatabase();

    // The folder of the database files.
    static QString databaseFolder();
    static QString seedResourcePath() { return QStringLiteral(":/assets/sqlite_db_files/orvane_local.db"); }
    static QString sharedDatabaseName() { return QStringLiteral("orvane_local"); }
    // Whether a user id may name a database file.
    static bool isValidUserId(const QString &uid);

    // Statements on chats, prompts and ai_responses (sqlite_queries.cpp). Each runs on
    // the handle open at the call, takes raw texts (bound as parameters, never pasted
    // into the SQL) and throws SqliteError when it fails. The free routines that go
    // with them (performSaveAiResponse, sqlSafe, parseSqliteDate) are in sqlite_queries.h.

    // The answers of a chat with their prompts, oldest first.
    QList<GetResponsesByChatRow> getResponsesByChat(qint64 chatId);
    // The ids of the chats whose title matches `%searchText%` (SQL LIKE: % and _ are
    // wildcards, ASCII letters match either case), most recently updated first, equal
    // times in the order of the ids. Untitled chats never show.
    QList<qint64> getAllChatIds(bool starredOnly, const QString &searchText);
    // One chat as the history lists it; nothing when it is not stored.
    std::optional<GetAllChatsRow> getChat(qint64 chatId);
    // One row whose id is the prompt id of the last savePrompt on the open handle, or
    // the handle's latest row id when no prompt was saved on it.
    QList<GetLastInsertIdRow> getLastInsertId();
    void createChat(qint64 chatId);
    // Returns the new prompt's row id.
    qint64 savePrompt(qint64 chatId, const QString &mediaPaths, const QString &promptText);
    // Writes the answer into every row of the prompt for that model.
    void updateAiResponse(const QString &mediaUrl, const QString &modelName, const QString &privacyStatus,
                          qint64 promptId, const QString &responseText, const QString &responseType,
                          const QString &status);
    void updateChatTitle(qint64 chatId, const QString &title);
    void toggleStarred(qint64 chatId);
    // Removes only the chats row; its prompts and answers stay.
    void deleteChat(qint64 chatId);

private:
    SQLiteManager() = default;
    static void openAndUpkeep(const QString &name);

    struct SavedPrompt
    {
        quint64 epoch = 0;
        qint64 rowId = 0;
    };
    std::optional<SavedPrompt> m_lastSavedPrompt;
};
