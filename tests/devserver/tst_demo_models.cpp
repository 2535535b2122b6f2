/*
 * Drives the demo models through a local fake cloud over HTTP and checks the answers twice:
 * strictEvents looks at the raw framing of a stream, then parseEventStream shows what the app's
 * own reader gets from the same bytes. DemoCloud wires the models in and turns their pacing off,
 * so most tests run at full speed. The pace test skips the network and reads the waits from the
 * ReplyScript that DemoModels builds. Further tests cover the catalogue, the picture and sound
 * answers, and scenarios that take the place of a demo answer.
 */
#include "app_state.h"
#include "custom_code/actions/prompt_engine/returned_media.h"
#include "event_stream_support.h"
#include "fakecloud/demo_models.h"
#include "fakecloud/model_list_service.h"
#include "fakecloud_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace PromptEngine;

using fakecloud::DemoModels;
using fakecloud::ReplyScript;

namespace {

// Holds copies of what a test needs, so it outlives the network reply it came from. The status
// stays 0 when no HTTP answer arrived, which matches no status a test expects.
struct Reply
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A dev cloud with the demo models, answering at once.
struct DemoCloud
{
    // The initializer list names just demo, but cloud is declared first and so already exists when
    // the body runs. The demo pointer is shared with the routing service, so a test can still
    // change or question the same models afterwards.
    DemoCloud() : demo(std::make_shared<DemoModels>())
    {
        demo->setPaceMs(0);
        cloud.modelRouting().setDemoModels(demo);
        cloud.server().mount(fakecloud::ModelListService::defaultPrefix(), std::make_shared<fakecloud::ModelListService>());
    }

    // Sends one request and blocks until it has ended. GET goes out without credentials and
    // ignores the body; any other method is sent as a POST with a bearer key and JSON. After ten
    // seconds without an end it warns and returns what there is, so the caller's status check has
    // to catch the failure.
    Reply send(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(cloud.modelRoutingBaseUrl().toString() + path));
        QNetworkReply *reply = nullptr;
        if (method == "GET") {
            reply = network.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            request.setRawHeader("Authorization", "Bearer sk-demo");
            reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        // The request is already under way, but its finished signal arrives through the event
        // loop, which does not run before wait(). The spy therefore cannot miss it.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(10000))
            qWarning("the reply never ended");
        // Braces evaluate from left to right and readAll gives a copy of the bytes, so the reply
        // can be deleted straight after.
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
        delete reply;
        return result;
    }

    // Posts a chat with an optional system message ahead of the user's. An empty system text, a
    // false stream and a negative maxTokens leave their keys out of the body entirely; a maxTokens
    // of 0 would be sent.
    Reply chat(const QString &model, const QString &prompt, bool stream, const QString &system = {},
               int maxTokens = -1)
    {
        QJsonArray messages;
        if (!system.isEmpty())
            messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}});
        messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}});
        QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("messages"), messages}};
        if (stream)
            body.insert(QStringLiteral("stream"), true);
        if (maxTokens >= 0)
            body.insert(QStringLiteral("max_tokens"), maxTokens);
        return send("POST", QStringLiteral("/api/v1/chat/completions"), body);
    }

    FakeCloudFixture cloud;
    std::shared_ptr<DemoModels> demo;
};

// Builds a streaming request body for handing to DemoModels::completion directly, without a server
// in between.
QJsonObject chatBody(const QString &model, const QString &prompt)
{
    return {{QStringLiteral("model"), model},
            {QStringLiteral("stream"), true},
            {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                                {QStringLiteral("content"), prompt}}}}};
}

// Checks the stream strictly as a real one is framed: only "data: " events each followed
// by a blank line, then "[DONE]"; every event a chunk of one generation ("id", "object",
// "created", "model", one provider); every choice chunk with index, delta and a
// "finish_reason" that is null until the last choice chunk; the usage alone in a last
// chunk with no choices. Gives the JSON events.
QList<QJsonObject> strictEvents(const QByteArray &stream)
{
    // Any fault gives an empty list and a warning that names it. Callers must therefore check the
    // size before they index into the result.
    QList<QJsonObject> events;
    if (!stream.endsWith("data: [DONE]\n\n")) {
        qWarning("the stream does not end with [DONE]");
        return {};
    }
    // Dropping the last two newlines leaves event lines at even positions and blank lines at odd
    // ones. For example, "data: {}", a blank line and "data: [DONE]" become three parts, and the
    // loop visits 0 and 2.
    const QByteArrayList parts = stream.chopped(2).split('\n');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QByteArray &line = parts.at(i);
        // The closing [DONE] has lost its blank line to chopped(2), so having no part after it
        // counts as blank.
        const bool blankAfter = i + 1 >= parts.size() || parts.at(i + 1).isEmpty();
        if (!line.startsWith("data: ") || !blankAfter) {
            qWarning("malformed event line: %s", line.left(80).constData());
            return {};
        }
        if (line == "data: [DONE]") {
            // A [DONE] in the middle still has parts after it, which the check on the stream's end
            // alone would let through.
            if (i + 1 < parts.size()) {
                qWarning("events after [DONE]");
                return {};
            }
            break;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.mid(6), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("an event is not a JSON object");
            return {};
        }
        events.append(document.object());
    }
    // value(0) gives an empty object for an empty list, where first() would be invalid. The
    // reference keeps that temporary alive to the end of the function.
    const QJsonObject &first = events.value(0);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QJsonObject &event = events.at(i);
        const bool last = i == events.size() - 1;
        const QJsonArray choices = event.value(QStringLiteral("choices")).toArray();
        // The usage event has an empty choices array. first() then gives an undefined value, which
        // turns into an empty object, so this line needs no case of its own.
        const QJsonObject choice = choices.first().toObject();
        const QJsonValue finish = choice.value(QStringLiteral("finish_reason"));
        const bool shaped = event.value(QStringLiteral("object")) == QStringLiteral("chat.completion.chunk")
                            && !event.value(QStringLiteral("id")).toString().isEmpty()
                            && event.value(QStringLiteral("id")) == first.value(QStringLiteral("id"))
                            && event.value(QStringLiteral("created")).toInteger() > 0
                            && event.value(QStringLiteral("model")) == first.value(QStringLiteral("model"))
                            && !event.value(QStringLiteral("provider")).toString().isEmpty()
                            && event.value(QStringLiteral("provider")) == first.value(QStringLiteral("provider"));
        // With seven events, index 6 must hold the usage and no choices, index 5 a finish_reason
        // string, and 0 to 4 a finish_reason of null. isNull() is false for a missing key, so the
        // null has to be written out in the chunk.
        const bool choiceOk = last ? choices.isEmpty() && event.value(QStringLiteral("usage")).isObject()
                                   : choices.size() == 1 && choice.value(QStringLiteral("index")) == 0
                                         && choice.value(QStringLiteral("delta")).isObject()
                                         && !event.contains(QStringLiteral("usage"))
                                         && (i == events.size() - 2 ? finish.isString() : finish.isNull());
        if (!shaped || !choiceOk) {
            qWarning("event %lld is not shaped as a real chunk: %s", qlonglong(i),
                     QJsonDocument(event).toJson(QJsonDocument::Compact).left(300).constData());
            return {};
        }
    }
    return events;
}

// Digits, spaces and punctuation are passed over, so it takes a real Arabic letter to give true.
bool hasArabic(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter() && c.script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

} // namespace

class TestDemoModels : public QObject
{
    Q_OBJECT

private slots:
    void catalogueCoversEverySlotAndBothMediaModels()
    {
        DemoCloud dev;
        const Reply reply = dev.send("GET", QStringLiteral("/api/v1/models")); // no credentials
        QCOMPARE(reply.status, 200);
        const QJsonArray data = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data")).toArray();

        QSet<QString> ids;
        for (const QJsonValue &value : data) {
            const QJsonObject entry = value.toObject();
            const QString id = entry.value(QStringLiteral("id")).toString();
            QVERIFY2(!ids.contains(id), qPrintable(id));
            ids.insert(id);
            // Exactly one slash, because the part before it is used as the vendor prefix further
            // down.
            QVERIFY2(id.count(QLatin1Char('/')) == 1, qPrintable(id));
            QVERIFY2(!entry.value(QStringLiteral("name")).toString().trimmed().isEmpty(), qPrintable(id));
            QVERIFY2(entry.value(QStringLiteral("context_length")).toInt() > 0, qPrintable(id));
            const QJsonObject pricing = entry.value(QStringLiteral("pricing")).toObject();
            bool numeric = false;
            QVERIFY2(pricing.value(QStringLiteral("prompt")).toString().toDouble(&numeric) > 0 && numeric, qPrintable(id));
            QVERIFY2(pricing.value(QStringLiteral("completion")).toString().toDouble(&numeric) > 0 && numeric,
                     qPrintable(id));
        }

        // A fresh app keeps its sixteen default picks, one per vendor prefix.
        const QStringList defaults = TsAppState::defaultSelectedModels();
        QSet<QString> prefixes;
        for (const QString &id : defaults) {
            QVERIFY2(ids.contains(id), qPrintable(id));
            prefixes.insert(id.section(QLatin1Char('/'), 0, 0));
        }
        // The set merges repeated vendors, so two defaults from the same vendor would lower the
        // count.
        QCOMPARE(prefixes.size(), 16);

        // Each word must match one id in the whole catalogue. Adding another model with "image" or
        // "audio" anywhere in its id breaks the two comparisons below.
        const auto kinds = [&](const QString &word) {
            QStringList found;
            for (const QString &id : ids) {
                if (id.contains(word, Qt::CaseInsensitive))
                    found.append(id);
            }
            return found;
        };
        QCOMPARE(kinds(QStringLiteral("image")), QStringList{DemoModels::imageModelId()});
        QCOMPARE(kinds(QStringLiteral("audio")), QStringList{DemoModels::audioModelId()});
        QVERIFY(prefixes.contains(DemoModels::imageModelId().section(QLatin1Char('/'), 0, 0)));
        QVERIFY(prefixes.contains(DemoModels::audioModelId().section(QLatin1Char('/'), 0, 0)));

        // The ZDR list names catalogue models only, some but not all of them.
        const QStringList zdr = dev.demo->zdrModelIds();
        // Both bounds matter: an empty list or one as long as the catalogue would make filtering
        // by it impossible to notice.
        QVERIFY(!zdr.isEmpty() && zdr.size() < ids.size());
        for (const QString &id : zdr)
            QVERIFY2(ids.contains(id), qPrintable(id));
        // Setting the list replaces the earlier one and does not add to it.
        dev.demo->setZdrModelIds({QStringLiteral("openai/gpt-4o")});
        QCOMPARE(dev.demo->zdrModelIds(), QStringList{QStringLiteral("openai/gpt-4o")});
    }

    // The arabic column is the script expected in the answer, not in the prompt. The third row
    // mixes in a Latin word and still expects Arabic. The last row is the one with a system text,
    // whose title tags ask for a title in the answer.
    void textAnswerStreams_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << "anthropic/claude-3.5-sonnet" << "Compare three sorting algorithms" << "" << false;
        QTest::newRow("Arabic") << "cohere/command-r-plus" << "ما هي عاصمة فرنسا؟ أجب بجدول" << "" << true;
        QTest::newRow("Arabic with a Latin word") << "openai/gpt-4o" << "اشرح لي كيف يعمل Python باختصار" << "" << true;
        QTest::newRow("asked for a title") << "xiaomi/mimo-v2.5-pro" << "Plan a trip to Lisbon in May"
                                           << "Instructions. <orvane_title>Title here</orvane_title>" << false;
    }
    void textAnswerStreams()
    {
        QFETCH(QString, model);
        QFETCH(QString, prompt);
        QFETCH(QString, system);
        QFETCH(bool, arabic);
        DemoCloud dev;
        const Reply reply = dev.chat(model, prompt, true, system);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.contentType.startsWith("text/event-stream"));

        const QList<QJsonObject> events = strictEvents(reply.body);
        QVERIFY(events.size() > 20); // small deltas, not one block
        // The last event carries the usage, so the reason for stopping sits in the one before it.
        QCOMPARE(events.at(events.size() - 2).value(QStringLiteral("choices"))[0][QStringLiteral("finish_reason")],
                 QStringLiteral("stop"));
        const QJsonObject usage = events.last().value(QStringLiteral("usage")).toObject();
        QVERIFY(usage.value(QStringLiteral("prompt_tokens")).toInt() > 0);
        QVERIFY(usage.value(QStringLiteral("completion_tokens")).toInt() > 0);
        QVERIFY(usage.value(QStringLiteral("cost")).toDouble() > 0);

        // What the app's own reader makes of it.
        const StreamResult result = parseEventStream(reply.body);
        QVERIFY(!result.error);
        QCOMPARE(result.provider, DemoModels::providerFor(model));
        QVERIFY(result.usage);
        // The whole usage object must survive the app's reader, not just the three fields checked
        // above.
        QCOMPARE(*result.usage, usage);
        QVERIFY2(result.text.contains(prompt), qPrintable(result.text));
        QVERIFY(result.text.contains(QLatin1String("\n|---|---|\n")));
        // The answer repeats the prompt, so an Arabic prompt would pass this check by itself. It
        // is removed from a copy, because remove() changes the string it is called on.
        QCOMPARE(hasArabic(QString(result.text).remove(prompt)), arabic);
        // The expected title holds the first five of the prompt's seven words. Without a system
        // text the tags must be absent.
        QCOMPARE(result.text.contains(QLatin1String("<orvane_title>Plan a trip to Lisbon</orvane_title>")),
                 !system.isEmpty());
    }

    // A token limit below the answer's length stops it early, as a real model does.
    void tokenLimitStopsEarly()
    {
        DemoCloud dev;
        const QList<QJsonObject> events =
            strictEvents(dev.chat(QStringLiteral("openai/gpt-4o"), QStringLiteral("Explain"), true, {}, 5).body);
        // A limit of 5 gives seven events: indexes 0 to 4 leave finish_reason null, index 5 says
        // "length" and index 6 holds the usage. A malformed stream gives an empty list and fails
        // here, before at(5) is reached.
        QCOMPARE(events.size(), 5 + 2);
        QCOMPARE(events.at(5).value(QStringLiteral("choices"))[0][QStringLiteral("finish_reason")], QStringLiteral("length"));
        QCOMPARE(events.last().value(QStringLiteral("usage"))[QStringLiteral("completion_tokens")], 5);
    }

    // The pace is read off the reply script, not measured.
    void paceIsRealisticAndBounded_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("promptLength");
        QTest::newRow("text") << "deepseek/deepseek-chat" << 40;
        // Shows that neither the time nor the size of an answer grows with the length of the
        // prompt.
        QTest::newRow("text, 200 000-character prompt") << "deepseek/deepseek-chat" << 200000;
        QTest::newRow("audio") << DemoModels::audioModelId() << 40;
        QTest::newRow("image") << DemoModels::imageModelId() << 40;
    }
    void paceIsRealisticAndBounded()
    {
        QFETCH(QString, model);
        QFETCH(int, promptLength);
        DemoModels demo;
        // No setPaceMs call here, unlike in DemoCloud: this test needs the default pace, as a pace
        // of 0 would take the waits away.
        QCOMPARE(demo.paceMs(), 40);
        const ReplyScript script = demo.completion(chatBody(model, QString(promptLength, QLatin1Char('w'))));
        int total = 0;
        int gaps = 0;
        qsizetype bytes = 0;
        for (const ReplyScript::Step &step : script.steps()) {
            // Any other kind of step, such as a reset, would mean that the demo answer ends
            // abnormally.
            QVERIFY(step.kind == ReplyScript::StepKind::Write || step.kind == ReplyScript::StepKind::Wait);
            bytes += step.bytes.size();
            if (step.kind == ReplyScript::StepKind::Wait) {
                total += step.ms;
                ++gaps;
            }
        }
        QVERIFY2(total >= 1000 && total <= 6000, qPrintable(QString::number(total)));
        QVERIFY(bytes < 200000); // the prompt is echoed only in part
        // The image answer is held to the total time alone. For the others the average wait must
        // lie between 20 and 200 ms; 40 waits adding up to 1600 ms give 40. Testing gaps first
        // also keeps the divisions away from zero.
        if (model != DemoModels::imageModelId())
            QVERIFY2(gaps >= 8 && total / gaps >= 20 && total / gaps <= 200, qPrintable(QString::number(gaps)));
    }

    // Asks without streaming, so the answer is one JSON body with the picture as a data URL inside
    // the message. The URL is taken apart step by step: prefix, base64, PNG signature, and at last
    // a full decode by QImage.
    void imageModelAnswersWithAPng()
    {
        DemoCloud dev;
        const Reply reply = dev.chat(DemoModels::imageModelId(), QStringLiteral("A lighthouse at dusk"), false);
        QCOMPARE(reply.status, 200);
        const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
        QVERIFY(!body.value(QStringLiteral("provider")).toString().isEmpty());
        QVERIFY(body.value(QStringLiteral("usage")).toObject().value(QStringLiteral("cost")).toDouble() > 0);
        const QJsonObject message =
            body.value(QStringLiteral("choices")).toArray().first().toObject().value(QStringLiteral("message")).toObject();
        QVERIFY(message.value(QStringLiteral("content")).toString().contains(QLatin1String("A lighthouse at dusk")));
        const QString url = message.value(QStringLiteral("images"))
                                .toArray()
                                .first()
                                .toObject()
                                .value(QStringLiteral("image_url"))
                                .toObject()
                                .value(QStringLiteral("url"))
                                .toString();
        const QString prefix = QStringLiteral("data:image/png;base64,");
        QVERIFY(url.startsWith(prefix));
        const auto png = decodeBase64Strictly(url.mid(prefix.size()), false);
        QVERIFY(png);
        QVERIFY(png->startsWith("\x89PNG\r\n\x1a\n"));
        QImage image;
        QVERIFY(image.loadFromData(*png, "PNG"));
        QVERIFY(image.width() >= 64 && image.height() >= 64);
        // Opposite corners of a single-colour fill would be equal.
        QVERIFY(image.pixel(0, 0) != image.pixel(image.width() - 1, image.height() - 1)); // a picture, not a blank
    }

    void audioModelStreamsPcmWithTranscript()
    {
        DemoCloud dev;
        const Reply reply = dev.chat(DemoModels::audioModelId(), QStringLiteral("Play a chime"), true);
        QCOMPARE(reply.status, 200);
        const QList<QJsonObject> events = strictEvents(reply.body);
        QVERIFY(events.size() > 2);
        QVERIFY(events.last().value(QStringLiteral("usage")).toObject().value(QStringLiteral("cost")).toDouble() > 0);

        const StreamResult result = parseEventStream(reply.body);
        QVERIFY(!result.error);
        QVERIFY(result.transcript.contains(QLatin1String("Play a chime")));
        // Compares with the complete samples, so a lost, repeated or swapped chunk shows up.
        QCOMPARE(result.audioBytes, DemoModels::audioPcm()); // every chunk decodes, in order
        // 16-bit mono at 24000 Hz, between half a second and three seconds, audible, and
        // taken for raw samples (so the app wraps it as WAV).
        const QByteArray &pcm = result.audioBytes;
        // An odd size would leave half a sample, and the loop below would read one byte past the
        // end.
        QCOMPARE(pcm.size() % 2, 0);
        // One second is 24000 samples of 2 bytes, or 48000 bytes. Half a second is thus 24000
        // bytes and three seconds are 144000.
        QVERIFY(pcm.size() >= 24000 && pcm.size() <= 144000);
        QCOMPARE(_audioKind(pcm), QStringLiteral("pcm"));
        qint16 peak = 0;
        for (qsizetype i = 0; i < pcm.size(); i += 2)
            peak = qMax<qint16>(peak, qAbs(qFromLittleEndian<qint16>(pcm.constData() + i)));
        QVERIFY2(peak > 3000 && peak < 32767, qPrintable(QString::number(peak))); // loud enough, not clipped
    }

    void scenariosStayAsTheyWere()
    {
        DemoCloud dev;
        // A built-in scenario name, and a scenario a test registers for a catalogue id.
        const StreamResult builtIn = parseEventStream(dev.chat(QStringLiteral("fake/lines-lf"), QStringLiteral("Hi"), true).body);
        QCOMPARE(builtIn.text, QStringLiteral("Demo answer from fake/lines-lf. You asked: Hi"));
        // The id is also in the demo catalogue, so a 503 proves that a registered scenario goes
        // ahead of the demo answer.
        dev.cloud.modelRouting().setScenario(QStringLiteral("openai/gpt-4o"), [](const fakecloud::HttpRequest &) {
            return ReplyScript::json(503, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("down")}}}});
        });
        QCOMPARE(dev.chat(QStringLiteral("openai/gpt-4o"), QStringLiteral("Hi"), true).status, 503);
    }
};

// QImage decodes without a GUI application, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestDemoModels)
#include "tst_demo_models.moc"
