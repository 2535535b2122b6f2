/*
 * Checks how opening a chat and clearing the workspace change the current chat id, the panes and
 * the run generation. One environment and database serve all the tests, with an answer stored for
 * chat 500 alone, while init resets the shared TsAppState before each test. Chat 900 has nothing
 * stored, so its outcome turns on whether it is already the current chat.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/open_chat_in_workspace.h"
#include "custom_code/actions/prompt_engine/session_pane.h"
#include "test_environment.h"

#include <QSignalSpy>
#include <QTest>

using namespace PromptEngine;

class TestOpenChat : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;

    static void storeAnswer(qint64 chatId)
    {
        SqliteDatabase &db = SQLiteManager::database();
        db.execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text) VALUES (?, ?);"), {chatId, "Q"});
        // lastInsertRowId gives the prompt's id only while no other insert comes between the two
        // statements.
        db.execute(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, "
                                  "response_type, created_at) VALUES (?, ?, ?, ?, 'text', '2025-04-01 08:00:00');"),
                   {db.lastInsertRowId(), chatId, "openai/gpt-4o", "openai/gpt-4o - 08:00 - 01-04-2025 - ZDR ✓\n\nA"});
    }
    static QList<QJsonObject> onePane() { return {QJsonObject{{"model", "x-ai/grok-2"}}}; }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        SQLiteManager::initialize();
        storeAnswer(500);
    }
    void init() { TsAppState::instance().resetToDefaultsForTesting(); }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of the set-up: the database is closed while its
        // environment still exists.
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    void storedChatIsReloaded()
    {
        awaitTask(openChatInWorkspace(500, 1200));
        TsAppState &state = TsAppState::instance();
        // The state began at its defaults, so the one pane can only come from the stored answer.
        QCOMPARE(state.currentChatId, 500);
        QCOMPARE(state.sessionPanes.size(), 1);
    }

    // Without this the next prompt would be added to the chat shown before.
    void emptyChatBecomesCurrentWithEmptyStrip()
    {
        TsAppState &state = TsAppState::instance();
        state.currentChatId = 7;
        state.sessionPanes = onePane();
        const qint64 generation = runGeneration();
        QSignalSpy changed(&state, &TsAppState::changed);

        awaitTask(openChatInWorkspace(900, 1200));

        QCOMPARE(state.currentChatId, 900);
        QVERIFY(state.sessionPanes.isEmpty());
        // Id and panes change under a single signal.
        QCOMPARE(changed.count(), 1);
        QVERIFY(runGeneration() != generation); // late answers of chat 7 no longer patch
    }

    // Its first answers may still be streaming into the panes.
    void currentChatWithNothingStoredIsLeftAlone()
    {
        TsAppState &state = TsAppState::instance();
        state.currentChatId = 900;
        state.sessionPanes = onePane();
        const qint64 generation = runGeneration();

        awaitTask(openChatInWorkspace(900, 1200));

        QCOMPARE(state.sessionPanes.size(), 1);
        // An unchanged generation lets answers still on their way reach the pane, where a new one
        // would shut them out.
        QCOMPARE(runGeneration(), generation);
    }

    void clearingStartsANewSession()
    {
        TsAppState &state = TsAppState::instance();
        state.currentChatId = 500;
        state.sessionPanes = onePane();
        clearWorkspaceSession();
        // Id 0 means that no chat is current.
        QCOMPARE(state.currentChatId, 0);
        QVERIFY(state.sessionPanes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOpenChat)
#include "tst_open_chat.moc"
