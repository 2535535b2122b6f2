/*
 * Fires one prompt at several models against a local fake server and checks what reaches the three
 * places a run touches: the requests sent, the ai_responses rows, and the panes in the shared app
 * state. A test sets timings and scripted replies, stores a prompt, and awaits the launch task.
 * That task ends once the calls are launched, so answers are awaited separately through the count
 * of calls in flight. Database, app state, timings and server are made anew before each test,
 * because the code under test reaches most of them as globals.
 */
#include "app_state.h"
#include "app_timings.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/load_chat_into_workspace.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/prompt_engine/masker.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "custom_code/actions/prompt_engine/session_pane.h"
#include "database_test_support.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "log_categories.h"
#include "test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace PromptEngine;
using fakecloud::HttpRequest;
using fakecloud::ReplyScript;

namespace {

// Each call opens a database under a new name (fan_out_1, fan_out_2 and so on), so rows of an
// earlier test are never seen. Calling it in the middle of a run also serves as a change of user.
void openFreshDatabase()
{
    static int count = 0;
    SQLiteManager::openUserDatabase(QStringLiteral("fan_out_%1").arg(++count));
}

// Ids start at 9001 and keep rising for the whole process, so a chat id is not reused even after
// the database has been replaced.
qint64 newChat()
{
    static qint64 chatId = 9000;
    SQLiteManager::instance().createChat(++chatId);
    return chatId;
}

// An answer stored earlier in the chat, `minutesAgo` before now.
void storeEarlierAnswer(qint64 chatId, const QString &model, const QString &prompt, const QString &answer, int minutesAgo)
{
    SqliteDatabase &db = SQLiteManager::database();
    db.execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text) VALUES (?, ?);"), {chatId, prompt});
    // Must be read before the next insert, which would replace the id.
    const qint64 promptId = db.lastInsertRowId();
    // SQLite works out created_at from its own clock: 10 becomes the modifier "-10 minutes". The
    // stored text has the form of a finished answer, a header line that begins with the model, a
    // blank line, then the answer itself.
    db.execute(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, response_type, "
                              "privacy_status, status, created_at) VALUES (?, ?, ?, ?, 'text', 'safe', 'success', "
                              "datetime('now', ?));"),
               {promptId, chatId, model, model + QStringLiteral(" - 08:00 - 01-04-2025 - ZDR ✓\n\n") + answer,
                QStringLiteral("-%1 minutes").arg(minutesAgo)});
}

// Ordered by id, hence by insertion, which lets tests match rows to models by position.
QList<SqlRow> answerRows(qint64 promptId)
{
    return SQLiteManager::database().query(
        QStringLiteral("SELECT * FROM ai_responses WHERE prompt_id = ? ORDER BY id;"), {promptId});
}

// Picks a request by model and not by position, so callers need not rely on arrival order. If no
// request names the model the result is an empty object, which reads as a body without messages.
QJsonObject bodyFor(const QList<HttpRequest> &requests, const QString &model)
{
    for (const HttpRequest &request : requests) {
        if (request.jsonBody().value(QStringLiteral("model")).toString() == model)
            return request.jsonBody();
    }
    return {};
}

// Joins the text of all system messages, so the checks hold however the instructions are split
// among them.
QString systemText(const QJsonObject &body)
{
    QStringList texts;
    for (const QJsonValue &message : body.value(QStringLiteral("messages")).toArray()) {
        if (message.toObject().value(QStringLiteral("role")).toString() == QLatin1String("system"))
            texts.append(message.toObject().value(QStringLiteral("content")).toString());
    }
    return texts.join(QLatin1Char('\n'));
}

// Returns a reference to the live list: tests assign through it, and its content changes while
// answers come in. Copy it to keep a snapshot.
QList<QJsonObject> &panes()
{
    return TsAppState::instance().sessionPanes;
}

struct Run
{
    qint64 chatId = 0;
    qint64 promptId = 0;
};

// A chatId of 0 asks for a new chat. The prompt is saved first because the run needs its id to
// attach the answer rows.
Run storePrompt(const QString &prompt, qint64 chatId = 0, const QString &mediaPaths = QString())
{
    Run run;
    run.chatId = chatId ? chatId : newChat();
    run.promptId = SQLiteManager::instance().savePrompt(run.chatId, mediaPaths, prompt);
    return run;
}

// Hands back the task without awaiting it, so a test can act while the launches are still going
// on. The media paths have to be the ones given to storePrompt for the row and the request to
// agree.
QCoro::Task<> fire(const Run &run, const QString &prompt, const QStringList &models, const QStringList &zdr = {},
                   const QString &mediaPaths = QString())
{
    return fireParallelOpenRouterRequests(QStringLiteral("sk-test"), prompt, run.chatId, run.promptId, models, zdr,
                                          1440, mediaPaths);
}

} // namespace

class TestFanOut : public QObject
{
    Q_OBJECT
private:
    // The environment lasts for the whole class, the fake server for one test.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeCloudFixture> m_cloud;

    // Keeps the event loop turning until no call is in flight, for at most 15 seconds. It says
    // nothing about launches yet to come, so the launch task has to be finished first.
    void waitForAnswers() { QTRY_COMPARE_WITH_TIMEOUT(modelCallsInFlight(), 0, 15000); }
    // Makes each model's reply last holdMs, so a test can look at the state between launch and
    // answer. The lambda takes its values by copy because it runs later, when the request arrives.
    void holdReplies(const QStringList &models, int holdMs)
    {
        for (const QString &model : models) {
            m_cloud->modelRouting().setScenario(model, [model, holdMs](const HttpRequest &request) {
                return fakecloud::answerStream(fakecloud::ModelRoutingService::demoAnswer(request.jsonBody()), model,
                                               holdMs);
            });
        }
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        SQLiteManager::initialize();
    }
    void init()
    {
        // Tests change the launch gap, so the defaults are put back before each one.
        appTimings() = AppTimings{};
        TsAppState::instance().resetToDefaultsForTesting();
        m_cloud = std::make_unique<FakeCloudFixture>();
        QVERIFY(m_cloud->isListening());
        openFreshDatabase();
    }
    void cleanup()
    {
        // Answers still in flight need the server and write to the database. Waiting here keeps
        // them from being cut off or from landing in the next test.
        waitForAnswers();
        m_cloud.reset();
    }
    void cleanupTestCase()
    {
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    // Three ways to be left with no model to call: none chosen, privacy mode with no chosen model
    // on the zdr list, and privacy mode with that list empty. The first row has privacy mode off,
    // so there the empty model list alone decides.
    void nothingToDo_data()
    {
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<bool>("privacyMode");
        QTest::addColumn<QStringList>("zdr");
        QTest::newRow("no model") << QStringList() << false << QStringList{"openai/gpt-4o"};
        QTest::newRow("privacy mode, none retains nothing")
            << QStringList{"openai/gpt-4o", "google/gemini-2.0-flash-001"} << true << QStringList{"x-ai/grok-3"};
        QTest::newRow("privacy mode, empty list") << QStringList{"openai/gpt-4o"} << true << QStringList();
    }
    void nothingToDo()
    {
        QFETCH(QStringList, models);
        QFETCH(bool, privacyMode);
        QFETCH(QStringList, zdr);
        TsAppState::instance().setIsPrivacyModeEnabled(privacyMode);
        // A marker pane: it has to survive, since a run with nothing to launch must not clear what
        // is on screen.
        const QJsonObject shown{{"model", "earlier"}};
        panes() = {shown};
        const qint64 generation = runGeneration();
        const Run run = storePrompt(QStringLiteral("Hi"));

        awaitTask(fire(run, QStringLiteral("Hi"), models, zdr));

        // An unchanged generation means the call did not count as a new run, so it cannot have
        // superseded one still in progress.
        QCOMPARE(runGeneration(), generation);
        QCOMPARE(panes(), QList<QJsonObject>{shown});
        QVERIFY(answerRows(run.promptId).isEmpty());
        QCOMPARE(m_cloud->server().requests().size(), 0);
    }

    void launchesApartAndReturnsBeforeAnswers()
    {
        const QStringList models{"openai/gpt-4o", "google/gemini-2.0-flash-001", "x-ai/grok-3"};
        // The gap is a coarse timer of ours, which may fire up to 5% early. Arrivals at the
        // server add the noise of a loaded machine: a request leaves from a network thread,
        // the first one there waits for that thread, its manager and a new connection, and
        // the server reads on the busy test thread; on two loaded cores that came to more
        // than the default gap of 120 ms. With a gap well above that noise, arrivals keep
        // their order, and half a gap between them still tells launches apart from launches
        // at once. The replies are held well past the last launch.
        appTimings().launchGapMs = 300;
        // Three launches at 0, 300 and 600 ms, each reply held for 1500 ms: the first is still
        // open when the last one leaves.
        holdReplies(models, 1500);
        const Run run = storePrompt(QStringLiteral("Hi"));
        const int gap = appTimings().launchGapMs;
        QElapsedTimer clock;
        clock.start();
        awaitTask(fire(run, QStringLiteral("Hi"), models));
        // Three launches have two gaps between them: 2 * 300 * 95 / 100 gives a lower bound of 570
        // ms.
        QVERIFY2(clock.elapsed() >= 2 * gap * 95 / 100, qPrintable(QString::number(clock.elapsed())));

        // Launched, not answered.
        QCOMPARE(modelCallsInFlight(), 3);
        QCOMPARE(panes().size(), 3);
        for (const QJsonObject &pane : panes())
            QCOMPARE(pane.value("status").toString(), QStringLiteral("thinking"));
        // The rows exist before any answer does, marked as loading, and are later turned into the
        // answers.
        for (const SqlRow &row : answerRows(run.promptId))
            QCOMPARE(row.value("response_type").toString(), QStringLiteral("loading"));

        waitForAnswers();
        const QList<HttpRequest> requests = m_cloud->server().requestsTo("/chat/completions");
        QCOMPARE(requests.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(requests.at(i).jsonBody().value("model").toString(), models.at(i));
        for (int i = 1; i < 3; ++i) {
            // The lower bound is 150 ms, half the gap. The upper bound of 1000 ms lies below the
            // 1500 ms hold, so a launch that waited for the answer before it would fail here.
            const qint64 apart = requests.at(i).arrivalMs - requests.at(i - 1).arrivalMs;
            QVERIFY2(apart >= gap / 2 && apart < 1000, qPrintable(QString::number(apart)));
        }
        for (const SqlRow &row : answerRows(run.promptId))
            QCOMPARE(row.value("status").toString(), QStringLiteral("success"));
    }

    // Sixteen replies that stay open well past the last launch: a client that queues
    // requests per host shows a lower peak here.
    void sixteenRequestsInFlightAtOnce()
    {
        // Without a gap all sixteen go out together, and the peak depends only on how many the
        // client lets through.
        appTimings().launchGapMs = 0;
        QStringList models;
        // Every model needs a name of its own, because scripted replies are looked up by model.
        for (int i = 0; i < 16; ++i)
            models.append(QStringLiteral("vendor%1/model").arg(i));
        holdReplies(models, 1500);
        const Run run = storePrompt(QStringLiteral("Hi"));
        awaitTask(fire(run, QStringLiteral("Hi"), models));
        waitForAnswers();
        QCOMPARE(m_cloud->server().peakOpenRequests(), 16);
        for (const SqlRow &row : answerRows(run.promptId))
            QCOMPARE(row.value("status").toString(), QStringLiteral("success"));
    }

    void supersededRunWritesRowsNotPanes_data()
    {
        QTest::addColumn<bool>("byReload");
        QTest::newRow("a newer send") << false;
        QTest::newRow("a chat reopened") << true;
    }
    // A run that has lost the screen must still save its answer, but may no longer touch the
    // panes. Only the first run's reply is held, so it is sure to come in after the panes have
    // passed to something else.
    void supersededRunWritesRowsNotPanes()
    {
        QFETCH(bool, byReload);
        const QString slow = QStringLiteral("openai/gpt-4o");
        holdReplies({slow}, 1500);
        const Run first = storePrompt(QStringLiteral("First question"));
        awaitTask(fire(first, QStringLiteral("First question"), {slow}));

        if (byReload) {
            const qint64 other = newChat();
            storeEarlierAnswer(other, QStringLiteral("google/gemini-2.0-flash-001"), QStringLiteral("Old"),
                               QStringLiteral("Old answer"), 5);
            awaitTask(loadChatIntoWorkspace(other, 1440));
        } else {
            // The newer send goes to the same chat, so the chat id alone cannot tell the two runs
            // apart.
            const Run second = storePrompt(QStringLiteral("Second question"), first.chatId);
            awaitTask(fire(second, QStringLiteral("Second question"), {QStringLiteral("google/gemini-2.0-flash-001")}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(modelCallsInFlight(), 1, 5000); // only the held one is left
        // A copy, taken once the newer content has settled. Taken earlier, it would differ for the
        // newer run's own updates.
        const QList<QJsonObject> shown = panes();
        waitForAnswers();

        QCOMPARE(panes(), shown);
        const SqlRow row = answerRows(first.promptId).value(0);
        QCOMPARE(row.value("status").toString(), QStringLiteral("success"));
        QVERIFY(row.value("response_text").toString().contains(QLatin1String("You asked: First question")));
        // The comparison above only shows that nothing changed. This also rules out that the first
        // answer was already in the snapshot.
        for (const QJsonObject &pane : panes())
            QVERIFY(!pane.value("message").toString().contains(QLatin1String("You asked: First question")));
    }

    // Takes memory, project facts, masking, history, an attachment and an image reply through one
    // run, since they all meet in the same requests, rows and panes.
    void wholeRun()
    {
        SqliteDatabase &db = SQLiteManager::database();
        TsAppState &state = TsAppState::instance();
        // Supplies the display name that the answer header is expected to start with, in place of
        // the model id.
        state.aiModelList = {QJsonObject{{"id", "anthropic/claude-3.5-sonnet"}, {"name", "Claude 3.5 Sonnet"}}};
        db.execute(QStringLiteral("UPDATE user_memory SET enabled = 1, about_me = 'I live in Oslo' WHERE id = 1;"));
        db.execute(QStringLiteral("INSERT INTO projects (name) VALUES ('Trip');"));
        // Read before the fact is inserted, because that insert changes the last row id.
        state.currentProjectId = db.lastInsertRowId();
        db.execute(QStringLiteral("INSERT INTO project_facts (project_id, fact_text) VALUES (?, 'Travel in June');"),
                   {state.currentProjectId});
        state.setMaskingEnabled(true);
        awaitTask(Masker::_loadMasker(0)); // makes the mask tables
        db.execute(QStringLiteral("INSERT INTO mask_words (word) VALUES ('Falcon');"));

        const qint64 chatId = newChat();
        // The two histories take different paths. No deepseek model is in this run, so that answer
        // gets a pane of its own at the end; the older gemini answer joins the pane of the gemini
        // model that is called.
        storeEarlierAnswer(chatId, QStringLiteral("deepseek/deepseek-chat"), QStringLiteral("Earlier"),
                           QStringLiteral("Deep answer"), 10);
        storeEarlierAnswer(chatId, QStringLiteral("google/gemini-1.5-pro"), QStringLiteral("Earlier"),
                           QStringLiteral("Gem answer"), 9);

        // Deletes its folder when it goes out of scope, so it has to outlive the run that reads
        // the attachment.
        QTemporaryDir attachments;
        const QString notes = attachments.filePath(QStringLiteral("notes.md"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Codename Falcon, leave on Friday");
        file.close();

        const QString claude = QStringLiteral("anthropic/claude-3.5-sonnet");
        const QString gemini = QStringLiteral("google/gemini-2.0-flash-001");
        const QString image = QStringLiteral("openai/gpt-image-1");
        // The two tagged blocks are instructions to the app. They should be carried out as a new
        // fact and a new title, and be absent from the stored answer.
        m_cloud->modelRouting().setScenario(claude, [claude](const HttpRequest &request) {
            const QString answer = fakecloud::ModelRoutingService::demoAnswer(request.jsonBody())
                                   + QStringLiteral("\n\n| Day | Place |\n|---|---|\n| 1 | Rome |\n\n<orvane_facts>\n"
                                                    "ADD: Budget is 500 euros\n</orvane_facts>\n"
                                                    "<orvane_title>Italy trip</orvane_title>");
            return fakecloud::answerStream(answer, claude);
        });
        // Sixteen bytes are enough, as the test checks that a file was saved and not what it
        // shows.
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452").toBase64();
        m_cloud->modelRouting().setScenario(image, [png](const HttpRequest &) {
            return ReplyScript::full(
                200, "application/json",
                "{\"usage\":{\"prompt_tokens\":4},\"choices\":[{\"message\":{\"content\":\"An image\",\"images\":"
                "[{\"image_url\":{\"url\":\"data:image/png;base64," + png + "\"}}]}}]}");
        });

        const QString prompt = QStringLiteral("Plan the Falcon trip\nwith details");
        const Run run = storePrompt(prompt, chatId, notes);
        // Only the Claude model is on the zdr list, and privacy mode is off, so the list marks an
        // answer here without removing the other two models.
        awaitTask(fire(run, prompt, {claude, gemini, image}, {claude}, notes));
        QCOMPARE(panes().size(), 4); // three models, then the deepseek history
        waitForAnswers();

        // What went out: masked, memory for text models, editor instruction for Claude.
        const QList<HttpRequest> requests = m_cloud->server().requestsTo("/chat/completions");
        QCOMPARE(requests.size(), 3);
        // Searches the raw body, so the masked word is caught wherever it might slip in: prompt,
        // attachment or system text.
        for (const HttpRequest &request : requests)
            QVERIFY2(!request.body.contains("Falcon"), request.body.constData());
        QVERIFY(systemText(bodyFor(requests, claude)).contains(QLatin1String("I live in Oslo")));
        QVERIFY(systemText(bodyFor(requests, claude)).contains(QLatin1String("<orvane_title>")));
        QVERIFY(systemText(bodyFor(requests, gemini)).contains(QLatin1String("I live in Oslo")));
        QVERIFY(!systemText(bodyFor(requests, gemini)).contains(QLatin1String("<orvane_title>")));
        QVERIFY(systemText(bodyFor(requests, image)).isEmpty());

        // Rows, in model order.
        const QList<SqlRow> rows = answerRows(run.promptId);
        QCOMPARE(rows.size(), 3);
        QStringList types;
        for (const SqlRow &row : rows) {
            QCOMPARE(row.value("status").toString(), QStringLiteral("success"));
            types.append(row.value("response_type").toString());
        }
        QCOMPARE(types, (QStringList{"text", "text", "image"}));
        const QString claudeText = rows.at(0).value("response_text").toString();
        // The fake answer repeats what it was sent. Finding Falcon here, after its absence from
        // the requests, shows that the mask was undone on the way back, for the prompt as well as
        // for the attachment.
        QVERIFY(claudeText.startsWith(QLatin1String("Claude 3.5 Sonnet - ")));
        QVERIFY2(claudeText.contains(QStringLiteral(" - ZDR ✓ - FakeProvider - Masked: ")), qPrintable(claudeText));
        QVERIFY(claudeText.contains(QLatin1String("Plan the Falcon trip")));
        QVERIFY(claudeText.contains(QLatin1String("Codename Falcon")));
        QVERIFY(!claudeText.contains(QLatin1String("orvane_")));
        // The image came in as a data URL, while the row holds the path of a file on disk.
        QVERIFY(QFile::exists(rows.at(2).value("media_url").toString()));

        // Panes.
        QCOMPARE(panes().size(), 4);
        for (const QJsonObject &pane : panes())
            QCOMPARE(pane.value("status").toString(), QStringLiteral("done"));
        QCOMPARE(panes().at(0).value("message").toString(), claudeText);
        QVERIFY(QFile::exists(panes().at(0).value("docPath").toString()));
        // The new exchange and the stored one. The older answer closes the message, so the newest
        // comes first in the pane.
        QCOMPARE(panes().at(1).value("exchanges").toArray().size(), 2);
        QVERIFY(panes().at(1).value("message").toString().endsWith(QLatin1String("Gem answer")));
        QCOMPARE(panes().at(2).value("mediaUrl").toString(), rows.at(2).value("media_url").toString());
        QCOMPARE(panes().at(3).value("model").toString(), QStringLiteral("deepseek/deepseek-chat"));

        // The editor's edits, and one usage row per answer.
        QCOMPARE(queryScalar(QStringLiteral("SELECT title FROM chats WHERE id = ?;"), {chatId}).toString(),
                 QStringLiteral("Italy trip"));
        QCOMPARE(queryScalar(QStringLiteral("SELECT COUNT(*) FROM project_facts WHERE fact_text = 'Budget is 500 euros';"))
                     .toInt(),
                 1);
        QCOMPARE(queryScalar(QStringLiteral("SELECT COUNT(*) FROM usage_log WHERE prompt_id = ?;"), {run.promptId}).toInt(),
                 3);
        QVERIFY(queryScalar(QStringLiteral("SELECT COUNT(*) FROM mask_map WHERE chat_id = ?;"), {chatId}).toInt() >= 1);
    }

    // An attachment too large for a body sent as one joined copy goes whole to every
    // model, the image model's single reply included.
    void aLargeAttachmentReachesEveryModel()
    {
        QTemporaryDir attachments;
        const QString photo = attachments.filePath(QStringLiteral("photo.png"));
        // 3145735 bytes leave a remainder of 1 when divided by 3, so the base64 text ends in
        // padding and a cut-off tail would show.
        QByteArray bytes(3 * 1024 * 1024 + 7, Qt::Uninitialized);
        // i * 31 alone repeats every 256 bytes, which would hide a swapped or lost block. The
        // second term shifts the pattern by one for each 4096 bytes: byte 0 is 0, byte 4096 is 1.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31 + i / 4096);
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QStringList models{QStringLiteral("openai/gpt-4o"), QStringLiteral("google/gemini-2.0-flash-001"),
                                 QStringLiteral("openai/gpt-image-1")};
        // A plain JSON reply in one piece, unlike the streamed answers used elsewhere. It holds
        // text and no image, and still has to count as a success.
        m_cloud->modelRouting().setScenario(models.last(), [](const HttpRequest &) {
            return ReplyScript::json(
                200, QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", "Seen"}}}}}}});
        });

        const Run run = storePrompt(QStringLiteral("Describe"), 0, photo);
        awaitTask(fire(run, QStringLiteral("Describe"), models, {}, photo));
        waitForAnswers();

        const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
        const QList<HttpRequest> requests = m_cloud->server().requestsTo("/chat/completions");
        QCOMPARE(requests.size(), models.size());
        for (const QString &model : models) {
            // The prompt is the last message. With an attachment its content is an array, text
            // part first and image part second.
            const QJsonArray messages = bodyFor(requests, model).value(QStringLiteral("messages")).toArray();
            const QJsonArray content = messages.last().toObject().value(QStringLiteral("content")).toArray();
            QCOMPARE(content.size(), 2);
            QCOMPARE(content.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Describe"));
            // Compared inside QVERIFY2 so that a failure prints the model's name and not megabytes
            // of base64.
            QVERIFY2(content.at(1).toObject().value(QStringLiteral("image_url")).toObject().value(QStringLiteral("url"))
                         == url,
                     qPrintable(model));
        }
        for (const SqlRow &row : answerRows(run.promptId))
            QCOMPARE(row.value("status").toString(), QStringLiteral("success"));
    }

    void failedWaitingRowFinishesPanesAsErrors()
    {
        const Run run = storePrompt(QStringLiteral("Hi"));
        // With the table gone, storing the waiting rows fails while the prompt itself is already
        // saved.
        SQLiteManager::database().execute(QStringLiteral("DROP TABLE ai_responses;"));
        const auto outcome = awaitOutcome<std::runtime_error>(fire(run, QStringLiteral("Hi"), {"openai/gpt-4o", "x-ai/grok-3"}));
        // The failure has to arrive twice: as an exception for the caller, and as text in every
        // pane, so that none is left on thinking.
        QVERIFY(outcome.error && QString::fromUtf8(outcome.error->what()).contains(QLatin1String("ai_responses")));
        QCOMPARE(panes().size(), 2);
        for (const QJsonObject &pane : panes()) {
            QCOMPARE(pane.value("status").toString(), QStringLiteral("done"));
            QCOMPARE(pane.value("responseType").toString(), QStringLiteral("error"));
            QVERIFY(pane.value("message").toString().contains(QLatin1String("\n\nError: ")));
            QVERIFY(pane.value("message").toString().contains(QLatin1String("ai_responses")));
        }
        // The waiting rows come before the launches, so their failure means nothing is sent.
        QCOMPARE(m_cloud->server().requests().size(), 0);
    }

    void changeOfUserStopsLaunches()
    {
        // Leaves time to switch the database after the first request has arrived and before the
        // second launch is due.
        appTimings().launchGapMs = 300;
        const Run run = storePrompt(QStringLiteral("Hi"));
        // The task starts running at once and is kept unawaited, so the test can step in between
        // two launches.
        QCoro::Task<> task = fire(run, QStringLiteral("Hi"), {"openai/gpt-4o", "x-ai/grok-3", "qwen/qwen-max"});
        QTRY_COMPARE(m_cloud->server().requestsTo("/chat/completions").size(), 1);
        openFreshDatabase();
        // Has to be in place before the task is awaited, since the message is logged when the run
        // next wakes and finds another user.
        LogCapture engineLog(lcEngine());
        awaitTask(std::move(task));
        waitForAnswers();
        QVERIFY(engineLog.contains(QStringLiteral("Prompt run stopped: the user changed while it was starting")));
        // Three models were asked for, yet the count stays at one: the remaining launches are
        // dropped, not delayed.
        QCOMPARE(m_cloud->server().requestsTo("/chat/completions").size(), 1);
    }
};

// Runs the tests on a core application with an event loop and no display. The moc include has to
// follow because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestFanOut)
#include "tst_fan_out.moc"
