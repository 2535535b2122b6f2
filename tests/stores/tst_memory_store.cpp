#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/stores/memory_store.h"
#include "database_test_support.h"
#include "log_capture.h"

#include <QSignalSpy>
#include <QTest>

class TestMemoryStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        TsAppState::instance().resetToDefaultsForTesting();
    }

    void cleanup()
    {
        m_db.reset();
    }

    void memoryRoundTrip()
    {
        TsAppState &state = TsAppState::instance();
        state.userMemoryText = QStringLiteral("stale");
        awaitTask(loadUserMemory());
        QCOMPARE(state.userMemoryEnabled, false);
        QCOMPARE(state.userMemoryText, QString());

        QSignalSpy changed(&state, &TsAppState::changed);
        QVERIFY(awaitTask(saveUserMemory(true, QStringLiteral("  I write C++.  "))));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.userMemoryText, QStringLiteral("I write C++."));
        QCOMPARE(queryScalar(QStringLiteral("SELECT about_me FROM user_memory WHERE id = 1")).toString(),
                 QStringLiteral("I write C++."));

        awaitTask(setMemoryEnabled(false));
        QCOMPARE(state.userMemoryEnabled, true); // the switch's screen sets the state itself
        state.resetToDefaultsForTesting();
        awaitTask(loadUserMemory());
        QCOMPARE(state.userMemoryEnabled, false);
        QCOMPARE(state.userMemoryText, QStringLiteral("I write C++."));
    }

    void failuresKeepTheStateAndSetMemoryEnabledThrows()
    {
        TsAppState &state = TsAppState::instance();
        SQLiteManager::closeDatabase();
        LogCapture log;
        QVERIFY(!awaitTask(saveUserMemory(true, QStringLiteral("x"))));
        QVERIFY(log.lines().last().startsWith(QStringLiteral("saveUserMemory failed: ")));
        QCOMPARE(state.userMemoryEnabled, false);
        awaitTask(loadUserMemory());
        QVERIFY(log.lines().last().startsWith(QStringLiteral("loadUserMemory failed: ")));
        QVERIFY(awaitOutcome<SqliteError>(setMemoryEnabled(true)).error.has_value());
    }

    void maskWordsFoldAsciiCaseOnly()
    {
        SQLiteManager::database().execute(QStringLiteral("DROP TABLE IF EXISTS mask_words"));
        QVERIFY(awaitTask(loadMaskWords()).isEmpty()); // makes the table

        for (const char *word : {"beta", " Alpha ", "gamma", "ALPHA", "   ", "Émile", "émile"})
            awaitTask(addMaskWord(QString::fromUtf8(word)));
        QCOMPARE(awaitTask(loadMaskWords()),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                              QStringLiteral("Émile"), QStringLiteral("émile")}));

        awaitTask(removeMaskWord(QStringLiteral(" alpha ")));
        awaitTask(removeMaskWord(QStringLiteral("ÉMILE"))); // outside ASCII, case counts
        QCOMPARE(awaitTask(loadMaskWords()),
                 (QStringList{QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("émile")}));
    }

    void removeBeforeTheTableExistsIsLogged()
    {
        SQLiteManager::database().execute(QStringLiteral("DROP TABLE IF EXISTS mask_words"));
        LogCapture log;
        awaitTask(removeMaskWord(QStringLiteral("x")));
        QVERIFY(log.lines().last().startsWith(QStringLiteral("removeMaskWord failed: ")));
    }
};

QTEST_GUILESS_MAIN(TestMemoryStore)
#include "tst_memory_store.moc"
