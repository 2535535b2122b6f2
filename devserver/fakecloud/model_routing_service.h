#pragma once

#include "fake_cloud_server.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace fakecloud {

// Pieces of an event stream, for scenarios and tests that script their own.
namespace sse {
// "data: " and the compact JSON of `payload`, ended by `lineEnd` twice.
QByteArray event(const QJsonObject &payload, const QByteArray &lineEnd = "\n");
QByteArray done(const QByteArray &lineEnd = "\n");
// Chunks as the real service streams them: one choice (index 0) with a delta and a
// "finish_reason" that stays null until the last choice chunk.
// A chunk whose first choice's delta carries `content`.
QJsonObject contentChunk(const QString &content);
QJsonObject audioChunk(const QByteArray &audioBytes, const QString &transcript);
// The last choice chunk: an empty delta and why the answer ended ("stop", "length").
QJsonObject finishChunk(const QString &reason);
// The chunk after the last choice chunk: an empty "choices" list and the usage.
QJsonObject usageChunk(int promptTokens, int completionTokens, double cost);
// `chunk` naming who served it ("provider") and the model ("model"), with the
// generation's "id" and "created" time.
QJsonObject served(QJsonObject chunk, const QString &provider, const QString &model);
// The head of a chunked event-stream reply.
QList<QPair<QByteArray, QByteArray>> streamHeaders();
} // namespace sse

// A streamed reply of `answer`: one event per word, each naming `provider`, usage last.
// With holdMs the status line and headers go out at once and the events only after
// that pause, so a test can hold many requests open at the same time.
ReplyScript answerStream(const QString &answer, const QString &model, int holdMs = 0,
                         const QString &provider = QStringLiteral("FakeProvider"));

class DemoModels;

// The model-routing service: POST "/api/v1/chat/completions" below its mount prefix.
// The reply follows a scenario picked by the request's "model": a scenario registered
// for that exact id, else the built-in one named by the id's last path segment, else a
// short demo answer. Built-in names:
//   lines-lf, lines-cr, lines-crlf   the demo stream with that line ending
//   split-bytes                      the demo stream (with CRLF and non-ASCII text) one byte per write
//   keepalive                        comment lines between the events
//   error-before, error-after        an error event before any text / after some text
//   choice-error                     text, then an error inside the first choice
//   audio                            audio chunks (PCM) with a transcript, usage last
//   http-<status>-json|html|badutf8  a non-200 reply with that kind of body
//   redirect                         302 to another path of this service
//   stall-headers                    nothing for stallMs(), then the connection closes
//   stall-mid                        headers and one event, nothing for stallMs(), then a close
//   reset-mid-chunk                  one event, half of the next chunk, then a TCP reset
//   fail-<n>-then-ok                 n replies 429 with a JSON error, then the demo stream
// Every scenario ends by itself. With demo models set, their ids get the demo answers
// (demo_models.h); registered scenarios come first.
class ModelRoutingService : public FakeService
{
public:
    using Scenario = std::function<ReplyScript(const HttpRequest &request)>;

    static QByteArray defaultPrefix() { return "/openrouter"; }
    static QString demoProvider() { return QStringLiteral("FakeProvider"); }

    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;

    void setScenario(const QString &modelId, Scenario scenario);
    void clearScenarios();
    // How long the stall scenarios stay quiet before they close (default 2000 ms).
    void setStallMs(int ms) { m_stallMs = ms; }
    int stallMs() const { return m_stallMs; }
    // Chat requests seen per model id since the last reset.
    int attempts(const QString &modelId) const { return m_attempts.value(modelId); }
    void resetCounters() { m_attempts.clear(); }

    void setDemoModels(std::shared_ptr<DemoModels> demo) { m_demo = std::move(demo); }
    // Told the key and the cost of every demo model's answer (the billing's ledger).
    void setChargeRecorder(std::function<void(const QString &key, double cost)> recorder)
    {
        m_chargeRecorder = std::move(recorder);
    }
    std::shared_ptr<DemoModels> demoModels() const { return m_demo; }

    // The text of the demo answer for a request body.
    static QString demoAnswer(const QJsonObject &body);
    // The text of the last user message (its text parts joined by line feeds).
    static QString lastUserText(const QJsonObject &body);

private:
    ReplyScript builtIn(const HttpRequest &request, const QJsonObject &body, const QString &modelId);

    QHash<QString, Scenario> m_scenarios;
    QHash<QString, int> m_attempts;
    std::shared_ptr<DemoModels> m_demo;
    std::function<void(const QString &, double)> m_chargeRecorder;
    int m_stallMs = 2000;
};

} // namespace fakecloud
