#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/user_database.h"
#include "database_test_support.h"
#include "log_capture.h"
#include "log_categories.h"

#include <QDir>
#include <QTest>

class TestUserDatabase : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(); }
    void cleanup() { m_db.reset(); }

    void theUsersOwnFileOpens()
    {
        expectSchemaOk();
        QVERIFY(openUserDatabase(QStringLiteral("ann-1")));
        QVERIFY(SQLiteManager::database().path().endsWith(QStringLiteral("/orvane_ann-1.db")));
        // Nobody signed in: the open file stays.
        QVERIFY(openUserDatabase(QString()));
        QVERIFY(SQLiteManager::database().path().endsWith(QStringLiteral("/orvane_ann-1.db")));
    }

    // Neither the user's file (an id that names none) nor the shared one (a folder in
    // its place) opens: the screen gets a failure to show, not an exception.
    void noFileThatOpensIsAFailureToShow()
    {
        SQLiteManager::closeDatabase();
        const QString shared = QDir(SQLiteManager::databaseFolder()).filePath(QStringLiteral("orvane_local.db"));
        QVERIFY(QFile::remove(shared));
        QVERIFY(QDir().mkpath(shared));
        LogCapture log(lcDb());
        const ActionResult opened = openUserDatabase(QStringLiteral("a/b"));
        QVERIFY(!opened);
        QCOMPARE(opened.textKey(), QStringLiteral("s82zdy7r")); // "Couldn't open your chats on this computer. ..."
        QCOMPARE(log.lines().size(), 2);                        // the fall-back to the shared file, then its failure
        QVERIFY(log.lines().first().startsWith(QStringLiteral("The user's database could not be opened")));
        QVERIFY(log.lines().last().startsWith(QStringLiteral("openUserDatabase failed: ")));
        QVERIFY(!SQLiteManager::hasDatabase());
    }
};

QTEST_GUILESS_MAIN(TestUserDatabase)
#include "tst_user_database.moc"
