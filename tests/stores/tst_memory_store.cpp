/*
 * Checks the user memory and the mask words at the two places where they live: the database and,
 * for the memory only, the TsAppState singleton. Loading the memory copies the row into the state,
 * saving it changes both, and setMemoryEnabled() writes the row alone. Mask words are read back
 * from the result of loadMaskWords(). init() therefore renews both the database and the state
 * before each test and data row.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/stores/memory_store.h"
#include "custom_code/actions/stores/store_action.h"
#include "database_test_support.h"
#include "log_capture.h"
#include "log_categories.h"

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
        // The singleton outlives the test object's database, so a text such as "kept" would
        // otherwise still be there in the next test.
        TsAppState::instance().resetToDefaultsForTesting();
    }

    void cleanup()
    {
        m_db.reset();
    }

    void memoryRoundTrip()
    {
        TsAppState &state = TsAppState::instance();
        // A value that the load has to replace: with no memory saved yet, the text must become
        // empty and not stay as it was.
        state.userMemoryText = QStringLiteral("stale");
        awaitTask(loadUserMemory());
        QCOMPARE(state.userMemoryEnabled, false);
        QCOMPARE(state.userMemoryText, QString());

        // Attached after the load, so it counts the save alone. The save sets the switch and the
        // text but may signal only once.
        QSignalSpy changed(&state, &TsAppState::changed);
        // The spaces at both ends are cut before the text reaches either place, so the state and
        // the row hold the same string.
        QVERIFY(awaitTask(saveUserMemory(true, QStringLiteral("  I write C++.  "))).ok());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.userMemoryText, QStringLiteral("I write C++."));
        QCOMPARE(queryScalar(QStringLiteral("SELECT about_me FROM user_memory WHERE id = 1")).toString(),
                 QStringLiteral("I write C++."));

        awaitTask(setMemoryEnabled(false));
        QCOMPARE(state.userMemoryEnabled, true); // the switch's screen sets the state itself
        // Forgets the text and the switch, so what follows comes from the row. Had
        // setMemoryEnabled(false) not been stored, the load would turn the switch on again; had it
        // touched the text, the text would not come back.
        state.resetToDefaultsForTesting();
        awaitTask(loadUserMemory());
        QCOMPARE(state.userMemoryEnabled, false);
        QCOMPARE(state.userMemoryText, QStringLiteral("I write C++."));
    }

    // One name serves both to pick the call and to match the start of the log line, so each action
    // here must be spelled as the store logs it.
    void failuresAreReportedAndKeepTheState_data()
    {
        QTest::addColumn<QString>("action");
        // The keys of the own texts the screen shows.
        QTest::addColumn<QString>("textKey");
        const QString setting = QStringLiteral("pthp1d0w"); // "Couldn't save the setting. ..."
        QTest::newRow("loadUserMemory") << "loadUserMemory"
                                        << QStringLiteral("39blg5u6"); // "Couldn't load your memory. ..."
        QTest::newRow("saveUserMemory") << "saveUserMemory" << setting;
        QTest::newRow("setMemoryEnabled") << "setMemoryEnabled" << setting;
        QTest::newRow("loadMaskWords") << "loadMaskWords"
                                       << QStringLiteral("g7p82pjn"); // "Couldn't load your mask words. ..."
        QTest::newRow("addMaskWord") << "addMaskWord" << kStoreSaveFailed;
        QTest::newRow("removeMaskWord") << "removeMaskWord" << kStoreSaveFailed;
    }
    void failuresAreReportedAndKeepTheState()
    {
        QFETCH(QString, action);
        QFETCH(QString, textKey);
        TsAppState &state = TsAppState::instance();
        // Set before the failing call: a load that cleared the state first, or a save that set "x"
        // before its write succeeded, would lose this text.
        state.userMemoryText = QStringLiteral("kept");
        SQLiteManager::closeDatabase();
        LogCapture log(lcDb());
        ActionResult result;
        if (action == QLatin1String("loadUserMemory"))
            result = awaitTask(loadUserMemory());
        else if (action == QLatin1String("saveUserMemory"))
            result = awaitTask(saveUserMemory(true, QStringLiteral("x")));
        else if (action == QLatin1String("setMemoryEnabled"))
            result = awaitTask(setMemoryEnabled(true));
        else if (action == QLatin1String("loadMaskWords"))
            result = awaitTask(loadMaskWords()).result();
        else if (action == QLatin1String("addMaskWord"))
            result = awaitTask(addMaskWord(QStringLiteral("x")));
        else
            result = awaitTask(removeMaskWord(QStringLiteral("x")));
        QVERIFY(!result);
        QCOMPARE(result.textKey(), textKey);
        QVERIFY(log.lines().last().startsWith(action + QStringLiteral(" failed: ")));
        // init() left the switch off, and two of the actions try to turn it on.
        QCOMPARE(state.userMemoryEnabled, false);
        QCOMPARE(state.userMemoryText, QStringLiteral("kept"));
    }

    // Words are compared after trimming and with only A to Z folded. "ALPHA" is thus a duplicate
    // of "Alpha", whose first spelling stays, and the blank word is dropped. "Émile" and "émile"
    // differ in a letter outside ASCII, so both are kept, and both sort after "gamma".
    void maskWordsFoldAsciiCaseOnly()
    {
        SQLiteManager::database().execute(QStringLiteral("DROP TABLE IF EXISTS mask_words"));
        QVERIFY(awaitTask(loadMaskWords()).value().isEmpty()); // makes the table

        for (const char *word : {"beta", " Alpha ", "gamma", "ALPHA", "   ", "Émile", "émile"})
            awaitTask(addMaskWord(QString::fromUtf8(word)));
        QCOMPARE(awaitTask(loadMaskWords()).value(),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                              QStringLiteral("Émile"), QStringLiteral("émile")}));

        awaitTask(removeMaskWord(QStringLiteral(" alpha ")));
        // Folds to "É" followed by "mile", which equals "Émile" but not "émile", so only the first
        // of the two goes.
        awaitTask(removeMaskWord(QStringLiteral("ÉMILE"))); // outside ASCII, case counts
        QCOMPARE(awaitTask(loadMaskWords()).value(),
                 (QStringList{QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("émile")}));
    }

    // Unlike loadMaskWords(), a removal does not make the missing table: it reports a failure.
    void removeBeforeTheTableExistsIsLogged()
    {
        SQLiteManager::database().execute(QStringLiteral("DROP TABLE IF EXISTS mask_words"));
        LogCapture log(lcDb());
        QVERIFY(!awaitTask(removeMaskWord(QStringLiteral("x"))));
        QVERIFY(log.lines().last().startsWith(QStringLiteral("removeMaskWord failed: ")));
    }
};

QTEST_GUILESS_MAIN(TestMemoryStore)
#include "tst_memory_store.moc"
