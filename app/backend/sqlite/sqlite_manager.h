#pragma once

#include "sqlite_database.h"

#include <QString>
#include <memory>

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

    // The open handle, seeding the file first when it is missing or empty.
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

private:
    SQLiteManager() = default;
    static void openAndUpkeep(const QString &name);
};
