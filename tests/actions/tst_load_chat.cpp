/*
 * Writes prompts and answers straight into the database, loads the chat with loadChatIntoWorkspace
 * and checks the panes left in TsAppState. One test follows a full chat into its panes field by
 * field; the other makes sure that a chat with nothing to show leaves the state alone. The
 * environment and database live for the whole run while the application state is reset before each
 * test, so stored rows remain and the tests use different chat ids.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/load_chat_into_workspace.h"
#include "custom_code/actions/prompt_engine/session_pane.h"
#include "test_environment.h"

#include <QJsonArray>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace PromptEngine;

namespace {

// Begins with the separator because the tests put the model name in front, and ends with the blank
// line before the answer text.
const QString kStamp = QStringLiteral(" - 08:00 - 01-04-2025 - ZDR ✓\n\n");

// One stored exchange of a chat, `minute` minutes into the chat's day.
void store(qint64 chatId, const QString &model, const QString &prompt, const QString &answer, int minute,
           const QString &type = QStringLiteral("text"), const QString &media = QString(),
           const QString &privacy = QStringLiteral("not_safe"))
{
    SqliteDatabase &db = SQLiteManager::database();
    db.execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text) VALUES (?, ?);"), {chatId, prompt});
    // Read before the next insert, which would replace the id with that of the response row.
    const qint64 promptId = db.lastInsertRowId();
    db.execute(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, response_type, "
                              "media_url, privacy_status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?);"),
               {promptId, chatId, model, answer, type, media, privacy,
                QStringLiteral("2025-04-01 08:%1:00").arg(minute, 2, 10, QLatin1Char('0'))});
}

// A missing key gives an empty list, so it fails the comparison instead of stopping the test.
QStringList strings(const QJsonValue &value)
{
    return value.toVariant().toStringList();
}

} // namespace

class TestLoadChat : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;

private slots:
    void initTestCase()
    {
        // The environment is set up before the database is opened, and cleanupTestCase takes them
        // down in the reverse order.
        m_env = std::make_unique<TestEnvironment>();
        SQLiteManager::initialize();
    }
    // Also runs before each data row. It resets the application state, not the stored rows.
    void init() { TsAppState::instance().resetToDefaultsForTesting(); }
    void cleanupTestCase()
    {
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    void onePanePerPlatformNewestFirst()
    {
        const qint64 chatId = 71;
        // Two models of one platform, so their answers must end up in a single pane.
        const QString gpt4o = QStringLiteral("openai/gpt-4o");
        const QString gpt41 = QStringLiteral("openai/gpt-4.1");
        const QString gemini = QStringLiteral("google/gemini-2.0-flash-001");
        const QString a1 = gpt4o + kStamp + "First answer";
        const QString g1 = gemini + kStamp + "Gemini text";
        const QString a2 = gpt41 + kStamp + "Error: HTTP 500";
        const QString g2 = gemini + kStamp;
        // The stored word "null" counts as no media, and the spaces around the prompt are trimmed;
        // both show in the openai checks below.
        store(chatId, gpt4o, QStringLiteral("  Q1 "), a1, 1, QStringLiteral("text"), QStringLiteral("null"));
        store(chatId, gemini, QStringLiteral("Q1"), g1, 2, QStringLiteral("text"), QString(), QStringLiteral("safe"));
        store(chatId, gpt41, QStringLiteral("Q2"), a2, 3, QStringLiteral("text"), QString(), QStringLiteral("safe"));
        // Type and media path are stored with stray spaces, the type in capitals too, and must
        // come out as "image" and "/m/g.png".
        store(chatId, gemini, QStringLiteral("Q2"), g2, 4, QStringLiteral(" IMAGE "), QStringLiteral(" /m/g.png "));
        store(chatId, gemini, QStringLiteral("Q3"), QString(), 5, QStringLiteral("loading")); // still waiting
        // Only Gemini has an entry, so the openai pane has to fall back on the model id as its
        // name.
        TsAppState::instance().aiModelList = {QJsonObject{{"id", gemini}, {"name", "Gemini Flash"}}};
        const qint64 generation = runGeneration();

        awaitTask(loadChatIntoWorkspace(chatId, 500));

        TsAppState &state = TsAppState::instance();
        QCOMPARE(runGeneration(), generation + 1);
        QCOMPARE(state.currentChatId, chatId);
        QCOMPARE(state.sessionPanes.size(), 2);
        // With two panes this is 1264 / 2 - 16 = 616.
        QCOMPARE(state.paneWidth, (1440.0 - 176.0) / 2 - 16); // a width below 600 counts as 1440

        // This pane comes first although google has the later answer, at minute 4 against 3.
        // Newest first is the order of the exchanges inside a pane.
        const QJsonObject openai = state.sessionPanes.at(0);
        // The pane takes the model of its newest answer, gpt-4.1, not the one it started with.
        QCOMPARE(openai.value("model").toString(), gpt41);
        QCOMPARE(openai.value("name").toString(), gpt41);
        QCOMPARE(openai.value("turns").toInt(), 2);
        QCOMPARE(strings(openai.value("exchanges")), (QStringList{"**Q2**\n\n" + a2, "**Q1**\n\n" + a1}));
        // Both rows were stored as text; the first becomes an error because its answer reads
        // "Error: HTTP 500" after the stamp.
        QCOMPARE(strings(openai.value("exchangeTypes")), (QStringList{"error", "text"}));
        QCOMPARE(strings(openai.value("exchangeMedia")), (QStringList{"", ""}));
        QCOMPARE(openai.value("message").toString(), "**Q2**\n\n" + a2 + "\n\n---\n\n**Q1**\n\n" + a1);
        // Status, type and privacy follow the newest exchange, so the good answer to Q1 does not
        // hide the error.
        QCOMPARE(openai.value("status").toString(), QStringLiteral("error"));
        QCOMPARE(openai.value("responseType").toString(), QStringLiteral("error"));
        QCOMPARE(openai.value("privacyStatus").toString(), QStringLiteral("safe"));
        QCOMPARE(openai.value("question").toString(), QString());
        QCOMPARE(openai.value("createdAt").toString(), QString());
        QCOMPARE(openai.value("windowWidth").toDouble(), state.paneWidth);
        QVERIFY(!openai.contains("docPath") && !openai.contains("docName"));

        const QJsonObject google = state.sessionPanes.at(1);
        QCOMPARE(google.value("model").toString(), gemini);
        QCOMPARE(google.value("name").toString(), QStringLiteral("Gemini Flash"));
        // Three rows were stored for this model, but the waiting one is not counted.
        QCOMPARE(google.value("turns").toInt(), 2);
        QCOMPARE(strings(google.value("exchangeTypes")), (QStringList{"image", "text"}));
        QCOMPARE(strings(google.value("exchangeMedia")), (QStringList{"/m/g.png", ""}));
        // An image answer counts as done even though no text follows its stamp.
        QCOMPARE(google.value("status").toString(), QStringLiteral("done"));
        QCOMPARE(google.value("mediaUrl").toString(), QStringLiteral("/m/g.png"));
        QCOMPARE(google.value("audioUrl").toString(), QString());
        QCOMPARE(google.value("privacyStatus").toString(), QStringLiteral("not_safe")); // of the newest answer
    }

    void nothingChanges_data()
    {
        QTest::addColumn<qint64>("chatId");
        QTest::newRow("chat id 0") << qint64(0);
        QTest::newRow("only waiting rows") << qint64(72);
        QTest::newRow("unknown chat") << qint64(73);
    }
    void nothingChanges()
    {
        QFETCH(qint64, chatId);
        // Runs for each row, so chat 72 collects several waiting answers, but still nothing that
        // can be shown.
        store(72, QStringLiteral("openai/gpt-4o"), QStringLiteral("Q"), QString(), 1, QStringLiteral("loading"));
        TsAppState &state = TsAppState::instance();
        // Marker values put in before the load, so that any write to the chat id or the panes can
        // be noticed.
        state.currentChatId = 5;
        const QList<QJsonObject> shown{QJsonObject{{"model", "x"}}};
        state.sessionPanes = shown;
        const qint64 generation = runGeneration();

        awaitTask(loadChatIntoWorkspace(chatId, 1440));

        QCOMPARE(state.currentChatId, qint64(5));
        QCOMPARE(state.sessionPanes, shown);
        // A successful load raises the generation by one; a load that finds nothing must leave it
        // alone.
        QCOMPARE(runGeneration(), generation);
    }
};

// Starts a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestLoadChat)
#include "tst_load_chat.moc"
