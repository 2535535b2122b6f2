/*
 * Tests which database file SQLiteManager opens, how a new file is filled, and what happens when a
 * file cannot be used. The manager is reached through static calls, so its open handle outlives a
 * single test; init() sets up a fresh environment and cleanup() closes the handle before that
 * environment goes. A typical test announces the expected schema runs with expectSchemaOk(), calls
 * initialize() for the shared file, may switch with openUserDatabase(), then checks the path, the
 * rows or the files on disk.
 */
#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/wal_checkpointer.h"
#include "database_test_support.h"
#include "log_capture.h"
#include "log_categories.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

namespace {

// Takes the name without its extension. The folder is asked for on each call, so the path follows
// the environment of the running test.
QString databasePath(const QString &name)
{
    return QDir(SQLiteManager::databaseFolder()).filePath(name + QStringLiteral(".db"));
}

QString sharedPath()
{
    return databasePath(QStringLiteral("orvane_local"));
}

QStringList tableNames()
{
    QStringList names;
    for (const SqlRow &row :
         SQLiteManager::database().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

// True when group and others have no rights and the owner can read. Modes 0600 and 0700 pass,
// while 0640 fails on its group-read bit.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
    // Without the owner-read part, an entry with no permission bits at all would count as private.
    return (permissions & others) == 0 && (permissions & QFileDevice::ReadOwner);
}

// Makes a database file outside the manager, holding only what sql creates.
bool makeDatabase(const QString &path, const char *sql)
{
    // The manager may not have run yet, so its folder may not exist, and SQLite does not create
    // missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    // The statements run only if the open succeeded, because && stops at the first failure.
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closing is needed after a failed open too, since SQLite can hand back a handle along with
    // the error. A null handle is ignored.
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestSqliteManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see one another's files.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        // Stops the test before it can touch a database folder outside the temporary root.
        QVERIFY(SQLiteManager::databaseFolder().startsWith(m_env->rootPath()));
    }

    // The handle is closed first because its file lies under the environment's root. Left open, it
    // would also carry over into the next test.
    void cleanup()
    {
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    void firstOpenSeedsTheFileAndKeepsTheSchema()
    {
        // Confirms that the following open really is a first one and does not find an earlier
        // file.
        QVERIFY(!QFile::exists(sharedPath()));
        expectSchemaOk();
        SQLiteManager::initialize();

        QCOMPARE(SQLiteManager::database().path(), sharedPath());
        QVERIFY(ownerOnly(sharedPath()));
        QVERIFY(ownerOnly(SQLiteManager::databaseFolder()));
        const QList<SqlRow> memory = SQLiteManager::database().query(
            QStringLiteral("SELECT id, enabled, about_me FROM user_memory"));
        // A new file holds exactly one settings row: id 1, switched off, with empty text.
        QCOMPARE(memory.size(), 1);
        QCOMPARE(memory.first().value(QStringLiteral("id")).toLongLong(), 1);
        QCOMPARE(memory.first().value(QStringLiteral("enabled")).toLongLong(), 0);
        QCOMPARE(memory.first().value(QStringLiteral("about_me")).toString(), QString());
        QCOMPARE(queryScalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                       "AND name = 'idx_project_facts_project'")).toLongLong(), 1);
        QCOMPARE(queryScalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('chats') WHERE name = 'project_id'"))
                     .toLongLong(), 1);
    }

    void reopeningCopiesNothingAndKeepsValues()
    {
        // Two runs are announced because the file is opened twice, before and after the close.
        expectSchemaOk(2);
        SQLiteManager::initialize();
        SqliteDatabase &first = SQLiteManager::database();
        // Both values differ from those of a new file (0 and empty), so copying the seed again or
        // resetting the row would show. The text is bound as a parameter, so its apostrophe needs
        // no escaping.
        first.execute(QStringLiteral("UPDATE user_memory SET enabled = 1, about_me = ?"), {QStringLiteral("I'm me")});
        first.execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (7, 'kept')"));
        first.execute(QStringLiteral("INSERT INTO projects (name) VALUES ('p')"));

        SQLiteManager::closeDatabase();
        SQLiteManager::initialize();

        QCOMPARE(queryScalar(QStringLiteral("SELECT enabled FROM user_memory WHERE id = 1")).toLongLong(), 1);
        QCOMPARE(queryScalar(QStringLiteral("SELECT about_me FROM user_memory")).toString(), QStringLiteral("I'm me"));
        // The upkeep at the second open must not add another settings row.
        QCOMPARE(queryScalar(QStringLiteral("SELECT count(*) FROM user_memory")).toLongLong(), 1);
        QCOMPARE(queryScalar(QStringLiteral("SELECT title FROM chats WHERE id = 7")).toString(), QStringLiteral("kept"));
        QCOMPARE(queryScalar(QStringLiteral("SELECT count(*) FROM projects")).toLongLong(), 1);
    }

    // Both the shared and a user's file run with a write-ahead log; its two side files
    // are as private as the database.
    void walJournalWithOwnerOnlySideFiles_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("shared") << QString();
        QTest::newRow("user") << QStringLiteral("wal_user");
    }
    void walJournalWithOwnerOnlySideFiles()
    {
        QFETCH(QString, uid);
        // An empty uid keeps the shared file open, so the schema runs once; a real uid opens a
        // second file and makes it two.
        expectSchemaOk(uid.isEmpty() ? 1 : 2);
        SQLiteManager::initialize();
        SQLiteManager::openUserDatabase(uid);
        const QString path = uid.isEmpty() ? sharedPath() : databasePath(QStringLiteral("orvane_") + uid);
        QCOMPARE(SQLiteManager::database().path(), path);
        // The write puts something into the log. The side files are then checked while the
        // database is still open, as SQLite normally deletes them when the last connection closes.
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (8, 'wal')"));

        QCOMPARE(queryScalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(queryScalar(QStringLiteral("PRAGMA synchronous")).toLongLong(), 1); // NORMAL
        for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QVERIFY2(ownerOnly(file), qPrintable(file));
        }
    }

    // A commit that fills the log past the threshold gets it copied back into the
    // database file by the background connection, which closing the database releases:
    // after a change of user nothing holds the old file open.
    void aFullLogIsCopiedBackInTheBackgroundAndReleasedAtClose()
    {
        expectSchemaOk();
        SQLiteManager::initialize();
        SqliteDatabase &db = SQLiteManager::database();
        const qint64 sizeBefore = QFileInfo(sharedPath()).size();
        // Twice the threshold in bytes, counting 4096 bytes to a page, so a single insert is sure
        // to pass it. If the threshold were 1000 pages, the blob would be 8,192,000 bytes, or 2000
        // pages.
        const qsizetype blob = 2 * SqliteDatabase::kCheckpointPages * 4096;
        db.execute(QStringLiteral("CREATE TABLE filler (b BLOB);"));
        db.execute(QStringLiteral("INSERT INTO filler (b) VALUES (?);"), {QByteArray(blob, 'x')});
        // The copying happens on another connection, so the file size means nothing until that
        // work is done.
        WalCheckpointer::instance().waitUntilIdle();
        // A commit in write-ahead mode first goes to the log, so growth of the main file by the
        // blob's size shows that the log was copied back.
        QVERIFY(QFileInfo(sharedPath()).size() >= sizeBefore + blob);

        // A negative count means open descriptors cannot be listed on this system. Only the check
        // after closing is skipped; those above have already run.
        if (openDescriptorsOf(sharedPath()) < 0)
            QSKIP("needs /proc");
        SQLiteManager::closeDatabase();
        // Zero covers the background connection as well as the main one.
        QCOMPARE(openDescriptorsOf(sharedPath()), 0);
    }

    void zeroLengthFileIsSeededAgain()
    {
        // A file that exists but holds no bytes must be treated like a missing one and filled from
        // the seed.
        QDir().mkpath(SQLiteManager::databaseFolder());
        QFile empty(sharedPath());
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();

        expectSchemaOk(); // lists the seed's tables
        SQLiteManager::initialize();
        QVERIFY(QFileInfo(sharedPath()).size() > 0);
        QVERIFY(ownerOnly(sharedPath()));
    }

    void databaseWithoutChatsLogsTheFailureAndKeepsEarlierSteps()
    {
        // This is a valid database with content, so it is not replaced by the seed, and the schema
        // step that needs chats has to fail.
        QVERIFY(makeDatabase(sharedPath(), "CREATE TABLE notes (x TEXT);"));
        LogCapture dbLog(lcDb());
        SQLiteManager::initialize();
        // The pattern is anchored at both ends, so exactly one message must start with the failure
        // and end with the missing table.
        QCOMPARE(dbLog.count(QRegularExpression(QStringLiteral("\\AORVANE schema FAILED: .*no such table: chats\\z"))), 1);

        QVERIFY(SQLiteManager::hasDatabase());
        const QStringList tables = tableNames();
        // The first three tables come from steps that ran before the failure and must not be
        // undone; notes shows that the file's own content survived.
        for (const char *table : {"user_memory", "projects", "project_facts", "notes"})
            QVERIFY2(tables.contains(QLatin1String(table)), table);
        QCOMPARE(queryScalar(QStringLiteral("SELECT count(*) FROM user_memory")).toLongLong(), 1);
    }

    void emptyUserIdKeepsTheOpenHandle()
    {
        expectSchemaOk();
        SQLiteManager::initialize();
        // The address alone would not prove much, since a reopened handle could land at the same
        // place, so the epoch is compared too.
        const SqliteDatabase *before = &SQLiteManager::database();
        const quint64 epoch = SQLiteManager::databaseEpoch();

        SQLiteManager::openUserDatabase(QString());

        QCOMPARE(&SQLiteManager::database(), before);
        QCOMPARE(SQLiteManager::databaseEpoch(), epoch);
        QCOMPARE(SQLiteManager::database().path(), sharedPath());
    }

    void newUserGetsAFileOfTheirOwn_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("plain") << QStringLiteral("Uk3xQ9pLm2");
        QTest::newRow("dash and underscore") << QStringLiteral("a-B_9");
        // The longest id expected to work; the fall-back test below uses 129 characters as the
        // first length refused.
        QTest::newRow("128 characters") << QString(128, QLatin1Char('z'));
    }

    void newUserGetsAFileOfTheirOwn()
    {
        QFETCH(QString, uid);
        expectSchemaOk(2);
        SQLiteManager::initialize();
        // Written before the switch, so that finding no chats afterwards proves the user's file
        // neither shares nor copies the shared rows.
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (1, 'shared chat')"));

        SQLiteManager::openUserDatabase(uid);

        const QString userPath = databasePath(QStringLiteral("orvane_") + uid);
        QCOMPARE(SQLiteManager::database().path(), userPath);
        QVERIFY(ownerOnly(userPath));
        QCOMPARE(queryScalar(QStringLiteral("SELECT count(*) FROM chats")).toLongLong(), 0);
    }

    void unusableUserFileFallsBackToTheSharedFile_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("blocker"); // what lies where the user's file would be
        // The first four ids are unusable in themselves and need no blocker. The last two are well
        // formed, but something else already occupies the path.
        QTest::newRow("parent folder") << QStringLiteral("../x") << QString();
        QTest::newRow("slash") << QStringLiteral("a/b") << QString();
        QTest::newRow("space") << QStringLiteral("a b") << QString();
        QTest::newRow("129 characters") << QString(129, QLatin1Char('z')) << QString();
        QTest::newRow("folder in its place") << QStringLiteral("blocked") << QStringLiteral("folder");
        QTest::newRow("not a database") << QStringLiteral("garbled") << QStringLiteral("text");
    }

    void unusableUserFileFallsBackToTheSharedFile()
    {
        QFETCH(QString, uid);
        QFETCH(QString, blocker);
        expectSchemaOk(); // the first open
        SQLiteManager::initialize();
        const QString userPath = databasePath(QStringLiteral("orvane_") + uid);
        const QByteArray text("these are not the bytes of a database, and must stay as they are");
        if (blocker == QLatin1String("folder")) {
            // Creates a folder under the database file's own name, which SQLite cannot open as a
            // database.
            QVERIFY(QDir().mkpath(userPath));
        } else if (blocker == QLatin1String("text")) {
            QFile file(userPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        // Listed with the blocker already in place, so an equal list afterwards means the failed
        // attempt left nothing behind.
        const QStringList filesBefore = QDir(SQLiteManager::databaseFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        expectSchemaOk(); // the shared file again, with its upkeep
        LogCapture dbLog(lcDb());
        SQLiteManager::openUserDatabase(uid);

        QCOMPARE(SQLiteManager::database().path(), sharedPath());
        // Only the start of the message is matched, because the reason after the colon may differ
        // from row to row.
        QCOMPARE(dbLog.count(QRegularExpression(
                     QStringLiteral("\\AThe user's database could not be opened; the shared one is used: "))),
                 1);
        QCOMPARE(QDir(SQLiteManager::databaseFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore);
        // The listing covers the database folder alone, so a file that escaped to the parent
        // folder needs its own check.
        QVERIFY(!QFile::exists(QDir(SQLiteManager::databaseFolder()).filePath(QStringLiteral("../x.db"))));
        // Unlike a zero-length file, one with foreign content must not be seeded over, so its
        // bytes are compared in full.
        if (blocker == QLatin1String("text")) {
            QFile file(userPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), text);
        }
    }

    void failingSharedFilePassesTheErrorOn()
    {
        // A folder in place of the shared file makes it impossible to open, and there is no
        // further file to fall back to.
        QVERIFY(QDir().mkpath(sharedPath()));
        QVERIFY_THROWS_EXCEPTION(SqliteError, SQLiteManager::initialize());
        // A failed open must leave no handle behind, or later callers would take the manager for
        // ready.
        QVERIFY(!SQLiteManager::hasDatabase());
        // The user's file is unusable too, so the fall-back's failure reaches the caller.
        QVERIFY_THROWS_EXCEPTION(SqliteError, SQLiteManager::openUserDatabase(QStringLiteral("a/b")));
        QVERIFY(!SQLiteManager::hasDatabase());
    }
};

QTEST_GUILESS_MAIN(TestSqliteManager)
#include "tst_sqlite_manager.moc"
