/*
 * Runs _executeSingleModelCall against a scripted local HTTP server and checks each outcome in the
 * places where it shows: the requests received, the ai_responses row, the usage_log ledger, the
 * session pane, the log and the files on disk. A typical test sets a scenario for a model id,
 * builds a ModelCall with prepareCall, runs it to its end and reads back the results. App state,
 * timings, routing settings and the open database are shared by the whole process, so init
 * rebuilds them before each test. Calls must be prepared after the database is open, because
 * prepareCall writes the chat, prompt and waiting row that the answer later fills.
 */
#include "app_state.h"
#include "app_timings.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "custom_code/actions/prompt_engine/masker.h"
#include "custom_code/actions/prompt_engine/message_stamp.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "custom_code/actions/prompt_engine/session_pane.h"
#include "database_test_support.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "log_categories.h"
#include "model_routing_settings.h"
#include "test_environment.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace PromptEngine;
using fakecloud::HttpRequest;
using fakecloud::ReplyScript;
namespace sse = fakecloud::sse;

namespace {

// prepareCall uses this text as the prompt and the message content, and the fake answers echo it,
// so expected bodies end in "You asked: Hello there".
const QString kPrompt = QStringLiteral("Hello there");

// Text that does not parse gives an empty object rather than a failure, so a typing slip in a
// literal shows up only through later checks.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A fresh database of its own for every test.
void openFreshDatabase()
{
    // The counter goes on through the whole run, so two databases opened inside one test also get
    // different names, which the change-of-user tests depend on.
    static int count = 0;
    SQLiteManager::openUserDatabase(QStringLiteral("model_call_%1").arg(++count));
}

// Every table file written so far.
QStringList tableFiles()
{
    // The list covers hidden files and subfolders, so a leftover in either would show up in a
    // before-and-after comparison.
    QStringList files;
    QDirIterator it(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ORVANE files"),
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // QDirIterator promises no order, and the lists are compared as a whole, so they must be
    // sorted first.
    files.sort();
    return files;
}

// One model's call as the fan-out would hand it over, with its chat, prompt, waiting
// row and "thinking" pane in place.
ModelCall prepareCall(const QString &modelId, const QString &privacy = QStringLiteral("not_safe"))
{
    // The id is static and starts at 5001, so two calls prepared in the same test, as in the key
    // test, belong to different chats.
    static qint64 chatId = 5000;
    ++chatId;
    SQLiteManager::instance().createChat(chatId);
    ModelCall call;
    call.apiKey = QStringLiteral("sk-test");
    call.chatId = chatId;
    call.promptId = SQLiteManager::instance().savePrompt(chatId, QString(), kPrompt);
    // Puts the waiting row in place. Its response_type reads "loading" until the answer replaces
    // it, which is how later tests recognise a row that was never written to.
    performSaveAiResponse(SQLiteManager::database(), chatId, modelId, privacy, call.promptId);
    call.modelId = modelId;
    call.displayName = modelId;
    // The pane list set below holds a single pane, so index 0 is the only one that exists.
    call.paneIndex = 0;
    call.stampTime = QStringLiteral("09:05 - 03-04-2025");
    call.privacyStatus = privacy;
    call.messages = QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                           {QStringLiteral("content"), kPrompt}}};
    call.promptText = kPrompt;
    call.promptLabel = QStringLiteral("Prompt 03-04-2025 09-05-00");
    // Ties the call to the database open at this moment. When another one is opened before the
    // answer arrives, the call has to drop its result.
    call.databaseEpoch = SQLiteManager::databaseEpoch();
    // Makes this call the newest run, which entitles it to update the panes. Any later advance,
    // including the one made by a second prepareCall, leaves it superseded.
    call.generation = advanceRunGeneration();
    TsAppState::instance().sessionPanes = {thinkingPane(modelId, kPrompt, {}, {}, {}, QString(),
                                                        privacyStatusFromText(privacy), call.stampTime)};
    return call;
}

// Each prompt made by prepareCall has one answer row. With no match, value(0) yields a default
// row, whose fields then fail the comparisons instead of crashing the test.
SqlRow answerRow(qint64 promptId)
{
    const QList<SqlRow> rows =
        SQLiteManager::database().query(QStringLiteral("SELECT * FROM ai_responses WHERE prompt_id = ?;"), {promptId});
    return rows.value(0);
}

// Counts the ledger entries of one model. A query error is read as zero, because a call that
// reported no usage may leave the database without the table.
int usageRows(const QString &modelId)
{
    try {
        return queryScalar(QStringLiteral("SELECT COUNT(*) FROM usage_log WHERE model_id = ?;"), {modelId}).toInt();
    } catch (const SqliteError &) {
        return 0; // no ledger yet
    }
}

// Reads the pane afresh from the app state on each use, so it reflects the latest update. With no
// panes it gives an empty object.
QJsonObject pane()
{
    return TsAppState::instance().sessionPanes.value(0);
}

// The stored text after the stamp line (and its mask note).
QString storedBody(const SqlRow &row)
{
    // The text must hold a blank line after its stamp. Only the first one is used as the cut, so
    // blank lines inside the answer survive: "stamp\n\nPlan:\n\nmore" gives "Plan:\n\nmore".
    // Without any, indexOf returns -1 and the result would start at the second character.
    const QString text = row.value(QStringLiteral("response_text")).toString();
    return text.mid(text.indexOf(QLatin1String("\n\n")) + 2);
}

ReplyScript chatReply(int status, const QJsonObject &body)
{
    return ReplyScript::json(status, body);
}

// Gives 200 bytes, an even number, so they make up 100 whole 16-bit samples. Values above 255 wrap
// round: index 86 gives 258, stored as 2.
QByteArray pcmBytes()
{
    QByteArray pcm;
    for (int i = 0; i < 200; ++i)
        pcm.append(char(i * 3));
    return pcm;
}

} // namespace

// The environment lives for the whole class, while the fake server lives for one test. Each data
// row counts as a test of its own, so init and cleanup run around every row and no scenario,
// timing or database row carries over to the next.
class TestModelCall : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeCloudFixture> m_cloud;

    // Blocks until the call has finished, so the checks that follow see its final state. Tests
    // that must act while a call is in flight start the task themselves.
    void run(const ModelCall &call) { awaitTask(_executeSingleModelCall(call)); }

private slots:
    // The environment has to exist before the database layer is initialised, and it is taken down
    // only after the database has been closed.
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        SQLiteManager::initialize();
    }
    void init()
    {
        // Timings go back to their defaults first, which also undoes the short time-out set by the
        // retry test. The two retry delays are then shortened, so three attempts wait about 200 ms
        // in total instead of 14 seconds.
        appTimings() = AppTimings{};
        appTimings().firstRetryDelayMs = 50;
        appTimings().secondRetryDelayMs = 150;
        TsAppState::instance().resetToDefaultsForTesting();
        m_cloud = std::make_unique<FakeCloudFixture>();
        // A failed check in init makes Qt Test skip the test function, so no call runs without its
        // server.
        QVERIFY(m_cloud->isListening());
        openFreshDatabase();
    }
    void cleanup() { m_cloud.reset(); }
    void cleanupTestCase()
    {
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    // Uses a fresh AppTimings rather than appTimings(), whose retry delays init has already
    // shortened. It pins the real values, which no other test here exercises.
    void timingDefaults()
    {
        const AppTimings defaults;
        QCOMPARE(defaults.textModelTimeoutMs, 120000);
        QCOMPARE(defaults.mediaModelTimeoutMs, 180000);
        QCOMPARE(defaults.firstRetryDelayMs, 4000);
        QCOMPARE(defaults.secondRetryDelayMs, 10000);
        QCOMPARE(defaults.launchGapMs, 120);
    }

    // Each row gives a model id with its privacy settings and the request shape they must lead to.
    // The "zdr" flag is expected when the model is "safe" or when privacy mode is on, so either
    // one is enough. An empty modalities list means that the request should name none.
    void requestPerModelClass_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<bool>("privacyMode");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QStringList>("modalities");
        QTest::addColumn<bool>("audioSettings");
        QTest::addColumn<bool>("zdr");
        QTest::addColumn<QStringList>("only");

        // Shared by two rows, since "meta-llama" and "zhipuai" ids must be sent to the same hosts.
        // The lists are compared in order, so moving an entry makes a row fail.
        const QStringList openWeights{"deepinfra", "together", "fireworks", "baseten",    "digitalocean",
                                      "parasail",  "coreweave", "cloudflare", "venice", "cerebras"};
        QTest::newRow("text, not safe") << "anthropic/claude-3.5-sonnet" << "not_safe" << false << true << QStringList()
                                        << false << false << QStringList{"anthropic", "amazon-bedrock"};
        QTest::newRow("text, safe") << "meta-llama/llama-3-70b" << "safe" << false << true << QStringList() << false
                                    << true << openWeights;
        QTest::newRow("privacy mode sets zdr for a not-safe model")
            << "mistralai/mistral-large" << "not_safe" << true << true << QStringList() << false << true
            << QStringList{"mistral", "together", "fireworks", "deepinfra"};
        // Capitals in the id must not stop it from being recognised as an image model. Image
        // models are the one class here asked for a single reply instead of a stream.
        QTest::newRow("image model, id in capitals")
            << "openai/GPT-IMAGE-1" << "not_safe" << false << false << QStringList{"image", "text"} << false << false
            << QStringList{"openai", "azure"};
        QTest::newRow("audio model") << "openai/gpt-4o-audio-preview" << "not_safe" << false << true
                                     << QStringList{"text", "audio"} << true << false << QStringList{"openai", "azure"};
        // Music output asks for the same modalities as speech but must carry no voice or format
        // settings, which is why "audioSettings" is a column separate from the modalities.
        QTest::newRow("music model") << "google/lyria-002" << "safe" << false << true << QStringList{"text", "audio"}
                                     << false << true << QStringList{"google-vertex", "google-ai-studio"};
        QTest::newRow("zhipuai") << "zhipuai/glm-4" << "not_safe" << false << true << QStringList() << false << false
                                 << openWeights;
        // A prefix that has no list of its own gets this general one, so the request still limits
        // its providers.
        QTest::newRow("unknown platform")
            << "acme/model-1" << "not_safe" << false << true << QStringList() << false << false
            << QStringList{"openai",  "anthropic", "azure",     "amazon-bedrock", "google-vertex", "google-ai-studio",
                           "mistral", "deepinfra", "together", "fireworks",      "baseten"};
    }
    void requestPerModelClass()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, privacy);
        QFETCH(bool, privacyMode);
        QFETCH(bool, streamed);
        QFETCH(QStringList, modalities);
        QFETCH(QStringList, only);
        // Must be set before the call runs, since the request is built during the run. The reset
        // in init clears it for the next row.
        TsAppState::instance().setIsPrivacyModeEnabled(privacyMode);
        const ModelCall call = prepareCall(modelId, privacy);
        run(call);

        const QList<HttpRequest> requests = m_cloud->server().requestsTo("/chat/completions");
        // Exactly one request also proves that a successful answer triggers no retry.
        QCOMPARE(requests.size(), 1);
        const HttpRequest &request = requests.first();
        QCOMPARE(request.path, QByteArray("/openrouter/api/v1/chat/completions"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-test"));
        QVERIFY(request.header("Content-Type").startsWith("application/json"));
        // A request that is not streamed must send no Accept header of its own, which the fake
        // server reports as an empty value.
        QCOMPARE(request.header("Accept"), streamed ? QByteArray("text/event-stream") : QByteArray());
        QCOMPARE(request.header("HTTP-Referer"), modelRoutingSettings().appWebAddress.toUtf8());
        QCOMPARE(request.header("X-Title"), QByteArray("ORVANE"));

        const QJsonObject body = request.jsonBody();
        QCOMPARE(body.value("model").toString(), modelId);
        QCOMPARE(body.value("messages").toArray(), call.messages);
        // Checks that the key is present, not just its value: an image request has to leave
        // "stream" out altogether rather than send false.
        QCOMPARE(body.contains("stream"), streamed);
        if (streamed)
            QCOMPARE(body.value("stream"), QJsonValue(true));
        // A missing key turns into an empty list here, and a missing "audio" key into an empty
        // object below, so rows that expect neither need no branch of their own.
        QCOMPARE(body.value("modalities").toVariant().toStringList(), modalities);
        QFETCH(bool, audioSettings);
        const QJsonObject expectedAudio{{"voice", "alloy"}, {"format", "pcm16"}};
        QCOMPARE(body.value("audio").toObject(), audioSettings ? expectedAudio : QJsonObject());
        const QJsonObject provider = body.value("provider").toObject();
        QCOMPARE(provider.value("only").toVariant().toStringList(), only);
        QCOMPARE(provider.value("allow_fallbacks"), QJsonValue(true));
        QCOMPARE(provider.value("data_collection"), QJsonValue("deny"));
        QTEST(provider.value("zdr").toBool(), "zdr");

        QCOMPARE(answerRow(call.promptId).value("status").toString(), QStringLiteral("success"));
    }

    // Covers which failures are tried again and what is kept after the last attempt. The limit is
    // three requests: the first one and two retries. Texts are compared without the stamp line,
    // and "usage" is the number of ledger rows, not tokens.
    void retries_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("usage");

        QTest::newRow("429 three times") << "openai/http-429-json" << 3 << "error" << "Error: Fake failure 429" << 0;
        QTest::newRow("html 503, no message") << "openai/http-503-html" << 3 << "error" << "Error: HTTP 503" << 0;
        // The status is 404, yet three attempts are expected, so the retry is decided by the
        // message, and its capitals must not matter.
        QTest::newRow("data policy in capitals")
            << "openai/policy" << 3 << "error" << "Error: No endpoints found matching your DATA Policy" << 0;
        QTest::newRow("other error: one request") << "openai/http-400-json" << 1 << "error" << "Error: Fake failure 400" << 0;
        QTest::newRow("recovers on the second") << "openai/fail-1-then-ok" << 2 << "success"
                                                << "Demo answer from openai/fail-1-then-ok. You asked: Hello there" << 1;
        // The first attempt fails after it has already reported usage. Both attempts must reach
        // the ledger, hence two rows for one stored answer.
        QTest::newRow("usage of every attempt") << "x-ai/usage-then-overloaded" << 2 << "success" << "Second try." << 2;
        QTest::newRow("time-out: no retry") << "openai/stall-headers" << 1 << "error" << "Error: Connection timeout" << 0;
    }
    void retries()
    {
        QFETCH(QString, modelId);
        QFETCH(int, attempts);
        // The stall of 1000 ms outlasts the 200 ms limit, so "openai/stall-headers" is sure to
        // time out. The other rows have to answer within those 200 ms.
        appTimings().textModelTimeoutMs = 200;
        m_cloud->modelRouting().setStallMs(1000);
        m_cloud->modelRouting().setScenario(QStringLiteral("openai/policy"), [](const HttpRequest &) {
            return chatReply(404, json("{\"error\":{\"message\":\"No endpoints found matching your DATA Policy\"}}"));
        });
        auto &routing = m_cloud->modelRouting();
        routing.setScenario(QStringLiteral("x-ai/usage-then-overloaded"), [&routing](const HttpRequest &) {
            // The attempt being served is already counted, so the value is 1 during the first
            // request. That reply has status 200 and sends its error inside the stream, after the
            // usage chunk, so the retry cannot rest on the HTTP status alone.
            if (routing.attempts(QStringLiteral("x-ai/usage-then-overloaded")) == 1) {
                return ReplyScript()
                    .head(200, {{"Content-Type", "text/event-stream"}, {"Connection", "close"}})
                    .write(sse::event(sse::usageChunk(7, 3, 0.001)))
                    .write(sse::event(json("{\"error\":{\"message\":\"Model Overloaded\"}}")))
                    .close();
            }
            return fakecloud::answerStream(QStringLiteral("Second try."), QStringLiteral("x-ai/usage-then-overloaded"));
        });

        const ModelCall call = prepareCall(modelId);
        run(call);

        const QList<HttpRequest> requests = m_cloud->server().requestsTo("/chat/completions");
        QCOMPARE(requests.size(), attempts);
        // Coarse timers may fire up to 5 % early.
        if (attempts >= 2)
            QVERIFY2(requests.at(1).arrivalMs - requests.at(0).arrivalMs >= 47,
                     qPrintable(QString::number(requests.at(1).arrivalMs - requests.at(0).arrivalMs)));
        // The limits are the delays less 5 %, rounded down: 50 ms gives 47.5 and so 47, 150 ms
        // gives 142.5 and so 142. There is no upper limit, because a busy machine may be slower.
        if (attempts >= 3)
            QVERIFY2(requests.at(2).arrivalMs - requests.at(1).arrivalMs >= 142,
                     qPrintable(QString::number(requests.at(2).arrivalMs - requests.at(1).arrivalMs)));

        const SqlRow row = answerRow(call.promptId);
        QFETCH(QString, status);
        QFETCH(QString, body);
        // Prints the stored text when the status is wrong, since an error message kept there tells
        // more than the two status words.
        QVERIFY2(row.value("status").toString() == status, qPrintable(row.value("response_text").toString()));
        QCOMPARE(storedBody(row), body);
        QCOMPARE(row.value("response_type").toString(), status == QLatin1String("error") ? "error" : "text");
        QTEST(usageRows(modelId), "usage");

        // A failed call also ends as "done" in its pane. The error is shown as the answer text,
        // and the pane must hold the same stamped text as the row.
        QCOMPARE(pane().value("status").toString(), QStringLiteral("done"));
        QCOMPARE(pane().value("message").toString(), row.value("response_text").toString());
        QCOMPARE(pane().value("exchanges").toArray().first().toString(),
                 "**" + kPrompt + "**\n\n" + row.value("response_text").toString());
    }

    // Covers replies that arrive as one JSON body, by way of an image model, since those are not
    // streamed. "type" is the expected response_type, which also settles whether a media file must
    // exist.
    void singleReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("usage");

        // The bytes travel as base64 inside a data address, so the picture comes with the reply
        // itself and nothing has to be downloaded.
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452").toBase64();
        // The content is a list of mixed parts. The text and the number 7 are joined by a line
        // break, while the null and the image part without an address add nothing, which gives
        // "Here it is\n7".
        QTest::newRow("image saved")
            << 200
            << "{\"provider\":\"ImgCo\",\"usage\":{\"prompt_tokens\":3,\"completion_tokens\":5},\"choices\":[{\"message\":{"
                   "\"content\":[{\"type\":\"text\",\"text\":\"Here it is\"},null,7,{\"type\":\"image_url\"}],"
                   "\"images\":[{\"type\":\"image_url\",\"image_url\":{\"url\":\"data:image/png;base64," + png + "\"}}]}}]}"
            << "image" << "Here it is\n7" << 1;
        // An image given only by a web address is not fetched or saved, so the answer counts as
        // plain text and has no media path.
        QTest::newRow("remote address: text only")
            << 200 << QByteArray("{\"choices\":[{\"message\":{\"content\":\"Only text\",\"images\":[{\"url\":\"https://x/y.png\"}]}}]}")
            << "text" << "Only text" << 0;
        QTest::newRow("audio with transcript")
            << 200
            << "{\"choices\":[{\"message\":{\"content\":null,\"audio\":{\"data\":\"" + pcmBytes().toBase64()
                   + "\",\"transcript\":\"Said aloud\"}}}]}"
            << "audio" << "Said aloud" << 0;
        QTest::newRow("error message of the body")
            << 400 << QByteArray("{\"error\":{\"message\":\"Bad prompt\"}}") << "error" << "Error: Bad prompt" << 0;
        QTest::newRow("error body not JSON") << 500 << QByteArray("<html>oops</html>") << "error" << "Error: HTTP 500" << 0;
        // The reply succeeded at HTTP level and reports usage, so the ledger gets its row even
        // though the answer itself is stored as an error.
        QTest::newRow("no choices") << 200 << QByteArray("{\"usage\":{\"prompt_tokens\":2}}") << "error"
                                    << "Error: The reply holds no choices" << 1;
    }
    void singleReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, type);
        const QString model = QStringLiteral("openai/gpt-image-1");
        m_cloud->modelRouting().setScenario(model, [status, reply](const HttpRequest &) {
            return ReplyScript::full(status, "application/json", reply);
        });
        const ModelCall call = prepareCall(model);
        run(call);

        const SqlRow row = answerRow(call.promptId);
        QCOMPARE(row.value("response_type").toString(), type);
        QTEST(storedBody(row), "body");
        QTEST(usageRows(model), "usage");
        const QString media = row.value("media_url").toString();
        // A media path has to be there for "image" and "audio" and must be empty for "text" and
        // "error". The comparison checks both directions in one line.
        QCOMPARE(media.isEmpty(), type != QLatin1String("image") && type != QLatin1String("audio"));
        if (!media.isEmpty()) {
            QVERIFY(QFile::exists(media));
            // Pictures and sound sit under different pane keys, but both are also listed in
            // "exchangeMedia", at the position of their exchange.
            QCOMPARE(pane().value(type == QLatin1String("image") ? "mediaUrl" : "audioUrl").toString(), media);
            QCOMPARE(pane().value("exchangeMedia").toArray().first().toString(), media);
        }
        // Pins the whole stamp line: model, time, privacy mark and the provider named in the
        // reply. The cross follows from the "not_safe" status that prepareCall uses by default.
        if (type == QLatin1String("image"))
            QVERIFY(row.value("response_text").toString().startsWith(model + " - 09:05 - 03-04-2025 - ZDR ✗ - ImgCo\n\n"));
    }

    // The sound arrives in pieces over the stream and must end up as one .wav file, with the
    // transcript stored as the answer's text. Pane and row must point to the same file.
    void streamedAudioSavedWithTranscript()
    {
        const ModelCall call = prepareCall(QStringLiteral("openai/audio"));
        run(call);
        const SqlRow row = answerRow(call.promptId);
        QCOMPARE(row.value("response_type").toString(), QStringLiteral("audio"));
        QCOMPARE(storedBody(row), QStringLiteral("Hello there."));
        QVERIFY(row.value("media_url").toString().endsWith(".wav"));
        QVERIFY(QFile::exists(row.value("media_url").toString()));
        QCOMPARE(pane().value("audioUrl").toString(), row.value("media_url").toString());
        QCOMPARE(usageRows(call.modelId), 1);
    }

    // Follows private text out and back. The message is masked before the call, the fake server
    // echoes what it received, and the stored answer must show the original words again. The same
    // masker has to be handed to the call, since it knows which replacement stands for which text.
    void maskedRoundTrip()
    {
        ModelCall call = prepareCall(QStringLiteral("openai/gpt-4o"));
        call.masker = std::make_shared<Masker>(call.chatId, QStringList{QStringLiteral("Project Falcon")});
        const QString masked = call.masker->mask(QStringLiteral("Mail alice@example.com about Project Falcon"));
        QVERIFY(!masked.contains(QLatin1String("alice")));
        call.messages = QJsonArray{QJsonObject{{"role", "user"}, {"content", masked}}};
        // The note is built after mask(), because used() counts the replacements made so far. Here
        // these are the mail address and the project name, hence "Masked: 2".
        call.maskNote = Masker::_maskStampNote(call.masker.get(), call.masker->used().size(), QString());
        run(call);

        const QByteArray sent = m_cloud->server().requestsTo("/chat/completions").value(0).body;
        QVERIFY(!sent.contains("alice@example.com"));
        QVERIFY(!sent.contains("Falcon"));
        const SqlRow row = answerRow(call.promptId);
        QVERIFY(row.value("response_text").toString().contains(QLatin1String(" - FakeProvider - Masked: 2\n\n")));
        QCOMPARE(storedBody(row), QStringLiteral("Demo answer from openai/gpt-4o. You asked: Mail alice@example.com "
                                                 "about Project Falcon"));
    }

    // "editor" says whether the call is allowed to change facts and title, "applied" whether the
    // change must show in the database. The blocks are removed from the stored text in both cases,
    // and a table is saved to a file whichever model wrote it.
    void blocksAndTables_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("tableFile");
        QTest::addColumn<bool>("applied");

        const QString withBlocks = QStringLiteral(
            "Plan:\n\n| Day | Place |\n|---|---|\n| 1 | Rome |\n\n<orvane_facts>\nADD: Budget is 500 euros\n"
            "UPDATE #%1: Travel in May\n</orvane_facts>\n<orvane_title>Italy trip</orvane_title>");
        QTest::newRow("editor model applies") << withBlocks << true << "Plan:\n\n| Day | Place |\n|---|---|\n| 1 | Rome |"
                                              << true << true;
        QTest::newRow("other model only strips")
            << withBlocks << false << "Plan:\n\n| Day | Place |\n|---|---|\n| 1 | Rome |" << true << false;
        // Once the title block is removed nothing is left, yet the call still counts as a success
        // with an empty body, and the title is applied.
        QTest::newRow("nothing but blocks") << "<orvane_title>Italy trip</orvane_title>" << true << "" << false << true;
    }
    void blocksAndTables()
    {
        QFETCH(QString, answer);
        QFETCH(bool, editor);
        QFETCH(bool, applied);
        SqliteDatabase &db = SQLiteManager::database();
        // Project and fact go in before the answer is scripted, because the fact's row id becomes
        // part of the answer text.
        db.execute(QStringLiteral("INSERT INTO projects (name) VALUES ('Trip');"));
        const qint64 projectId = db.lastInsertRowId();
        db.execute(QStringLiteral("INSERT INTO project_facts (project_id, fact_text) VALUES (?, 'Travel in June');"),
                   {projectId});
        const qint64 factId = db.lastInsertRowId();

        const QString model = QStringLiteral("anthropic/claude-3.5-sonnet");
        // Only the answers with a facts block hold the placeholder. QString::arg warns when there
        // is nothing to replace, so the title-only row skips it.
        if (answer.contains(QLatin1String("%1")))
            answer = answer.arg(factId);
        m_cloud->modelRouting().setScenario(model, [answer, model](const HttpRequest &) {
            return fakecloud::answerStream(answer, model);
        });
        ModelCall call = prepareCall(model);
        const QString fallback = QStringLiteral("Hello there");
        // The chat starts with the same title that an editor call carries as its fallback, so a
        // different title afterwards can only come from the answer's block.
        db.execute(QStringLiteral("UPDATE chats SET title = ? WHERE id = ?;"), {fallback, call.chatId});
        // Without these fields the call has no project, no editable fact ids and no fallback
        // title, which is what makes it a model that may only strip the blocks.
        if (editor) {
            call.factProjectId = projectId;
            call.editableFactIds = {factId};
            call.fallbackTitle = fallback;
        }
        run(call);

        const SqlRow row = answerRow(call.promptId);
        QTEST(storedBody(row), "body");
        QCOMPARE(row.value("status").toString(), QStringLiteral("success"));
        const QString docPath = pane().value("docPath").toString();
        QTEST(!docPath.isEmpty(), "tableFile");
        if (!docPath.isEmpty()) {
            QVERIFY(QFile::exists(docPath));
            QVERIFY(docPath.contains(call.promptLabel));
            QCOMPARE(pane().value("docName").toString(), docPath.section(QLatin1Char('/'), -1));
        }
        QCOMPARE(queryScalar(QStringLiteral("SELECT title FROM chats WHERE id = ?;"), {call.chatId}).toString(),
                 applied ? QStringLiteral("Italy trip") : fallback);
        // The title-only row is applied but holds no facts, so both conditions are needed. With
        // facts, ADD takes the count from 1 to 2, and UPDATE rewrites the existing fact from June
        // to May under the same id.
        const bool factsChanged = answer.contains(QLatin1String("<orvane_facts>")) && applied;
        QCOMPARE(queryScalar(QStringLiteral("SELECT COUNT(*) FROM project_facts;")).toInt(), factsChanged ? 2 : 1);
        QCOMPARE(queryScalar(QStringLiteral("SELECT fact_text FROM project_facts WHERE id = ?;"), {factId}).toString(),
                 factsChanged ? QStringLiteral("Travel in May") : QStringLiteral("Travel in June"));
    }

    // The disk fills up while the answer arrives: the answer stays in its pane, which
    // says in our words that it was not saved (the database's own message goes to the
    // log only), and the database stays usable once there is room again.
    void anAnswerThatCannotBeSavedStaysInItsPane()
    {
        const QString model = QStringLiteral("openai/gpt-4o");
        // Over 20000 characters cannot fit into the room left on the existing pages, so saving
        // this answer needs new ones.
        const QString answer = QStringLiteral("Kept answer ") + QString(20000, QLatin1Char('x'));
        m_cloud->modelRouting().setScenario(
            model, [answer, model](const HttpRequest &) { return fakecloud::answerStream(answer, model); });
        const ModelCall call = prepareCall(model);
        SqliteDatabase &db = SQLiteManager::database();
        // Read after prepareCall, so the chat, prompt and waiting row are already counted. Setting
        // the limit to the current size lets the database work as before but not grow.
        const qint64 pages = queryScalar(QStringLiteral("PRAGMA page_count;")).toLongLong();
        db.query(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages));
        LogCapture engineLog(lcEngine());
        run(call);

        const QJsonObject shown = pane();
        QCOMPARE(shown.value(SessionPaneKey::status).toString(), QStringLiteral("done"));
        QCOMPARE(shown.value(SessionPaneKey::responseType).toString(), QStringLiteral("text"));
        const QString exchangeText = shown.value(SessionPaneKey::exchanges).toArray().first().toString();
        QVERIFY2(exchangeText.endsWith(answer), qPrintable(exchangeText.left(200)));
        // "This answer could not be saved. Copy it to keep it."
        QCOMPARE(shown.value(SessionPaneKey::saveError).toString(), QStringLiteral("tm2n33hw"));
        // \A ties the pattern to the start of the log line, and the count of 1 makes sure that the
        // failure is reported once and not again for each write.
        QCOMPARE(engineLog.count(QRegularExpression(
                     QStringLiteral("\\AAnswer of openai/gpt-4o not saved: .*database or disk is full"))),
                 1);
        // The failed save must leave the waiting row as it was, with no half-written answer in it.
        QCOMPARE(answerRow(call.promptId).value("response_type").toString(), QStringLiteral("loading"));

        // Raises the limit so that the file can grow again. The update then writes the same long
        // text that failed before, which would not work if the failed save had left its
        // transaction open.
        db.query(QStringLiteral("PRAGMA max_page_count = 1073741823;"));
        QVERIFY(!db.inTransaction());
        db.execute(QStringLiteral("UPDATE ai_responses SET response_text = ? WHERE prompt_id = ?;"),
                   {exchangeText, call.promptId});
    }

    // Generation and database are checked apart. The database is still the same one, so the answer
    // belongs in its row, but the pane now belongs to a newer run and must stay exactly as it was.
    void supersededCallWritesRowButNotPane()
    {
        const ModelCall call = prepareCall(QStringLiteral("openai/gpt-4o"));
        const QJsonObject before = pane();
        advanceRunGeneration(); // a newer run took the panes
        run(call);
        QCOMPARE(pane(), before);
        QCOMPARE(answerRow(call.promptId).value("status").toString(), QStringLiteral("success"));
    }

    // The key travels only in the Authorization header, and only to an https address or
    // this machine; it shows up in no log line, no body and no stored answer.
    void keyStaysInTheAuthorizationHeader()
    {
        // The capture starts before the first call is prepared and covers both runs, so a key
        // logged at any step would be found.
        auto log = std::make_unique<LogCapture>();
        ModelCall failing = prepareCall(QStringLiteral("openai/http-400-json"));
        failing.apiKey = QStringLiteral("sk-secret-1234");
        run(failing);
        // The real settings are copied and put back before the first check. A failing check
        // returns from the function at once, and would otherwise leave the plain http address in
        // place for later tests.
        const ModelRoutingSettings fake = modelRoutingSettings();
        modelRoutingSettings().baseUrl = QUrl(QStringLiteral("http://example.com/openrouter"));
        ModelCall refused = prepareCall(QStringLiteral("openai/gpt-4o"));
        refused.apiKey = failing.apiKey;
        run(refused);
        modelRoutingSettings() = fake;
        const QStringList lines = log->lines();
        log.reset();

        const QList<HttpRequest> requests = m_cloud->server().requests();
        // Only the first call may reach the server: status 400 is not retried, and the second call
        // has to be refused before anything is sent.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("Authorization"), QByteArray("Bearer sk-secret-1234"));
        QVERIFY(!requests.first().body.contains("sk-secret"));
        // The refusal is stored like any other failed answer. It names the address but must leave
        // out the key.
        const QString refusedText = answerRow(refused.promptId).value("response_text").toString();
        QVERIFY2(refusedText.contains(QLatin1String("Error: Refusing to send the key to http://example.com")),
                 qPrintable(refusedText));
        for (const qint64 promptId : {failing.promptId, refused.promptId})
            QVERIFY(!answerRow(promptId).value("response_text").toString().contains(QLatin1String("sk-secret")));
        for (const QString &line : lines)
            QVERIFY2(!line.contains(QLatin1String("sk-secret")), qPrintable(line));
    }

    // The call starts under one user and its answer arrives under another. The result must be
    // dropped whole: no row, no ledger entry, no pane and no table file.
    void changeOfUserMidCallWritesNothing()
    {
        const QString model = QStringLiteral("openai/gpt-4o");
        m_cloud->modelRouting().setScenario(model, [model](const HttpRequest &) {
            return fakecloud::answerStream(QStringLiteral("Late answer\n\n| a |\n|---|\n| 1 |\n"), model, 300);
        });
        const ModelCall call = prepareCall(model);
        // The answer holds a table that would normally be saved as a file, so an unchanged list
        // shows that the drop happens before that step.
        const QStringList tablesBefore = tableFiles();
        // A QCoro task starts running when it is created. Waiting for the request to arrive places
        // the user change after sending and before the end of the answer.
        QCoro::Task<> task = _executeSingleModelCall(call);
        QTRY_COMPARE(m_cloud->server().requestsTo("/chat/completions").size(), 1);

        // Another user signs in; their database happens to hold a row of the same ids.
        openFreshDatabase();
        TsAppState::instance().resetForUserChange();
        // Gives the new database a waiting row with the old chat and prompt ids. A late write that
        // went by ids alone would find it and change "loading".
        performSaveAiResponse(SQLiteManager::database(), call.chatId, model, call.privacyStatus, call.promptId);
        LogCapture engineLog(lcEngine());
        // The task can only be moved, not copied, and has to be awaited so that it ends before the
        // fake server is taken down.
        awaitTask(std::move(task));
        QVERIFY(engineLog.contains(QStringLiteral("Answer of openai/gpt-4o dropped: the user changed while it was running")));

        QCOMPARE(answerRow(call.promptId).value("response_type").toString(), QStringLiteral("loading"));
        QCOMPARE(usageRows(model), 0);
        QVERIFY(TsAppState::instance().sessionPanes.isEmpty());
        QCOMPARE(tableFiles(), tablesBefore);
    }

    // The answer's writes go out together: a cut run leaves none of them (usage, facts,
    // title, row) in the next user's database, even where its ids match.
    void changeOfUserMidCallWritesNoneOfTheAnswersWrites()
    {
        const QString model = QStringLiteral("anthropic/claude-3.5-sonnet");
        const QString answer = QStringLiteral("Late\n<orvane_facts>\nADD: Budget is 500 euros\n</orvane_facts>\n"
                                              "<orvane_title>Italy trip</orvane_title>");
        m_cloud->modelRouting().setScenario(model, [answer, model](const HttpRequest &) {
            return fakecloud::answerStream(answer, model, 300);
        });
        ModelCall call = prepareCall(model);
        // Project 1 does not exist yet. It is created only in the second user's database, so a
        // late ADD would find a project there to attach the fact to.
        call.factProjectId = 1;
        call.fallbackTitle = kPrompt;
        QCoro::Task<> task = _executeSingleModelCall(call);
        QTRY_COMPARE(m_cloud->server().requestsTo("/chat/completions").size(), 1);

        openFreshDatabase();
        TsAppState::instance().resetForUserChange();
        SqliteDatabase &db = SQLiteManager::database();
        db.execute(QStringLiteral("INSERT INTO projects (id, name) VALUES (1, 'Theirs');"));
        // The chat gets the same id and a title equal to the fallback, so neither would stop a
        // late title change. Only noticing the change of database can.
        db.execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (?, ?);"), {call.chatId, kPrompt});
        performSaveAiResponse(db, call.chatId, model, call.privacyStatus, call.promptId);
        awaitTask(std::move(task));

        QCOMPARE(answerRow(call.promptId).value("response_type").toString(), QStringLiteral("loading"));
        QCOMPARE(usageRows(model), 0);
        QCOMPARE(queryScalar(QStringLiteral("SELECT COUNT(*) FROM project_facts;")).toInt(), 0);
        QCOMPARE(queryScalar(QStringLiteral("SELECT title FROM chats WHERE id = ?;"), {call.chatId}).toString(), kPrompt);
        // The dropped answer must not leave a transaction open on the new user's connection, where
        // it would catch their next writes.
        QVERIFY(!db.inTransaction());
    }
};

// Starts a QCoreApplication without a GUI, which supplies the event loop that network and timers
// need. The .moc file has to be included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestModelCall)
#include "tst_model_call.moc"
