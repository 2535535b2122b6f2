/*
 * Plays a chat completion endpoint whose behaviour is chosen by the model id in the request.
 * handle() checks path, method and key, counts the attempt, then hands over to a registered
 * scenario, the demo models or builtIn(), in that order. The sse helpers build single JSON chunks
 * and turn them into events; demoEvents() and streamOf() join those into a complete scripted
 * reply. The attempt counters are shared state: handle() raises them and the failing-then-working
 * scenario reads them, so the count must come first.
 */
#include "model_routing_service.h"

#include "demo_models.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace fakecloud {

namespace sse {

QByteArray event(const QJsonObject &payload, const QByteArray &lineEnd)
{
    // The second line end makes the blank line that closes an event. Compact JSON stays on one
    // line, which matters because a raw line break would split the data field.
    return "data: " + QJsonDocument(payload).toJson(QJsonDocument::Compact) + lineEnd + lineEnd;
}

QByteArray done(const QByteArray &lineEnd)
{
    // The end marker is not JSON, so a reader has to compare it before parsing.
    return "data: [DONE]" + lineEnd + lineEnd;
}

// The default reason is written as an explicit null, so the key is present in every choice chunk
// made here.
static QJsonObject withDelta(const QJsonObject &delta, const QJsonValue &finishReason = QJsonValue::Null)
{
    const QJsonObject choice{{QStringLiteral("index"), 0},
                             {QStringLiteral("delta"), delta},
                             {QStringLiteral("finish_reason"), finishReason}};
    return {{QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
            {QStringLiteral("choices"), QJsonArray{choice}}};
}

QJsonObject contentChunk(const QString &content)
{
    return withDelta({{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}});
}

QJsonObject audioChunk(const QByteArray &audioBytes, const QString &transcript)
{
    // Raw audio bytes cannot stand in a JSON string, so they travel as base64, which is plain
    // ASCII.
    return withDelta({{QStringLiteral("audio"),
                       QJsonObject{{QStringLiteral("data"), QString::fromLatin1(audioBytes.toBase64())},
                                   {QStringLiteral("transcript"), transcript}}}});
}

QJsonObject finishChunk(const QString &reason)
{
    return withDelta({}, reason);
}

QJsonObject usageChunk(int promptTokens, int completionTokens, double cost)
{
    // The empty list means a reader must not take the first choice without checking.
    QJsonObject chunk{{QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
                      {QStringLiteral("choices"), QJsonArray{}}};
    chunk.insert(QStringLiteral("usage"), QJsonObject{{QStringLiteral("prompt_tokens"), promptTokens},
                                                      {QStringLiteral("completion_tokens"), completionTokens},
                                                      {QStringLiteral("total_tokens"), promptTokens + completionTokens},
                                                      {QStringLiteral("cost"), cost}});
    return chunk;
}

QJsonObject served(QJsonObject chunk, const QString &provider, const QString &model)
{
    // The chunks of one reply are made back to back and must share the time and the id,
    // also when making them crosses a second (as in a slow sanitizer build).
    struct Stamp
    {
        QString model;
        qint64 created = 0;
        QElapsedTimer sinceLastChunk;
    };
    // One stamp per thread needs no lock. It remembers a single model, so switching between two
    // models on one thread renews it at each switch.
    thread_local Stamp stamp;
    // A timer that was never started has no usable elapsed time, so validity is tested before the
    // 2000 ms limit.
    if (stamp.model != model || !stamp.sinceLastChunk.isValid() || stamp.sinceLastChunk.elapsed() > 2000) {
        stamp.model = model;
        stamp.created = QDateTime::currentSecsSinceEpoch();
    }
    // Restarted at every chunk, so the limit applies to the gap between chunks and not to the
    // whole reply: ten chunks made 1500 ms apart keep one id.
    stamp.sinceLastChunk.start();
    const qint64 created = stamp.created;
    // The hash is padded to at least 8 hex digits: 0x1a2b3 at time 1700000000 gives
    // "gen-1700000000-0001a2b3".
    chunk.insert(QStringLiteral("id"), QStringLiteral("gen-%1-%2").arg(created).arg(qHash(model), 8, 16, QLatin1Char('0')));
    chunk.insert(QStringLiteral("created"), created);
    chunk.insert(QStringLiteral("provider"), provider);
    chunk.insert(QStringLiteral("model"), model);
    return chunk;
}

// These headers promise chunked framing, so the body must go through chunk() and endChunks(), or
// write its own size lines as reset-mid-chunk does.
QList<QPair<QByteArray, QByteArray>> streamHeaders()
{
    return {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}, {"Transfer-Encoding", "chunked"}};
}

} // namespace sse

namespace {

// The code is repeated in the body because an error inside a stream arrives after a 200 status
// line.
QJsonObject errorBody(const QString &message, int code)
{
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("code"), code}}}};
}

QJsonObject withProvider(const QJsonObject &chunk, const QString &model,
                         const QString &provider = ModelRoutingService::demoProvider())
{
    return sse::served(chunk, provider, model);
}

// The demo answer as events: one per word, the provider on each, then the finish and
// the usage.
QList<QByteArray> demoEvents(const QString &answer, const QString &model, const QByteArray &lineEnd,
                             const QString &provider = ModelRoutingService::demoProvider())
{
    QList<QByteArray> events;
    // Each match keeps the white space after its word, so "Hi  there" becomes "Hi  " and "there",
    // and joining the pieces gives the text back. White space before the first word is dropped.
    static const QRegularExpression word(QStringLiteral("\\S+\\s*"));
    auto it = word.globalMatch(answer);
    int pieces = 0;
    while (it.hasNext()) {
        events.append(sse::event(withProvider(sse::contentChunk(it.next().captured()), model, provider), lineEnd));
        ++pieces;
    }
    events.append(sse::event(withProvider(sse::finishChunk(QStringLiteral("stop")), model, provider), lineEnd));
    // The word count serves as the completion tokens: a five-word answer reports 12 + 5 = 17 in
    // total.
    events.append(sse::event(withProvider(sse::usageChunk(12, pieces, 0.00042), model, provider), lineEnd));
    events.append(sse::done(lineEnd));
    return events;
}

// The pause comes after the head, so a client sees the status before the wait. Each event becomes
// one transfer chunk.
ReplyScript streamOf(const QList<QByteArray> &events, int holdMs = 0)
{
    ReplyScript script;
    script.head(200, sse::streamHeaders());
    if (holdMs > 0)
        script.wait(holdMs);
    for (const QByteArray &event : events)
        script.chunk(event);
    return script.endChunks();
}

} // namespace

ReplyScript answerStream(const QString &answer, const QString &model, int holdMs, const QString &provider)
{
    return streamOf(demoEvents(answer, model, "\n", provider), holdMs);
}

QString ModelRoutingService::lastUserText(const QJsonObject &body)
{
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    // Searches from the end, so later assistant or tool messages are skipped. The signed index
    // lets an empty list start at -1 and fall through to the empty result.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (message.value(QStringLiteral("role")).toString() != QLatin1String("user"))
            continue;
        const QJsonValue content = message.value(QStringLiteral("content"));
        if (content.isString())
            return content.toString();
        // A user message without text parts gives an empty string; the search does not go on to an
        // earlier one.
        QStringList texts;
        for (const QJsonValue &part : content.toArray()) {
            if (part.toObject().value(QStringLiteral("type")).toString() == QLatin1String("text"))
                texts.append(part.toObject().value(QStringLiteral("text")).toString());
        }
        return texts.join(QLatin1Char('\n'));
    }
    return {};
}

QString ModelRoutingService::demoAnswer(const QJsonObject &body)
{
    // Passing both values in one arg() call fills the places in a single pass, so a "%2" inside
    // the model id is left as it is.
    return QStringLiteral("Demo answer from %1. You asked: %2")
        .arg(body.value(QStringLiteral("model")).toString(), lastUserText(body));
}

void ModelRoutingService::setScenario(const QString &modelId, Scenario scenario)
{
    // Replaces an earlier scenario for the same id. It must be callable, since handle() runs it
    // without a check.
    m_scenarios.insert(modelId, std::move(scenario));
}

void ModelRoutingService::clearScenarios()
{
    m_scenarios.clear();
}

ReplyScript ModelRoutingService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    if (subPath != "/api/v1/chat/completions")
        return ReplyScript::json(404, errorBody(QStringLiteral("Not found"), 404));
    if (request.method != "POST")
        return ReplyScript::json(405, errorBody(QStringLiteral("Method not allowed"), 405));
    // "Bearer " has 7 characters, so at least one more must follow; mid(7) below is then never
    // empty.
    if (!request.header("Authorization").startsWith("Bearer ") || request.header("Authorization").size() <= 7)
        return ReplyScript::json(401, errorBody(QStringLiteral("No auth credentials found"), 401));
    // Without a checker every non-empty key is accepted.
    if (m_keyChecker && !m_keyChecker(QString::fromUtf8(request.header("Authorization").mid(7))))
        return ReplyScript::json(401, errorBody(QStringLiteral("User not found."), 401));
    const QJsonObject body = request.jsonBody();
    const QString modelId = body.value(QStringLiteral("model")).toString();
    // Requests refused above are not counted. The current request is included before any scenario
    // runs, and a body without a model counts under the empty id.
    ++m_attempts[modelId];
    if (const auto custom = m_scenarios.constFind(modelId); custom != m_scenarios.constEnd())
        return (*custom)(request);
    if (m_demo && m_demo->serves(modelId)) {
        // Only answers from the demo models are charged; registered and built-in scenarios never
        // reach the recorder.
        if (m_chargeRecorder)
            m_chargeRecorder(QString::fromUtf8(request.header("Authorization").mid(7)), m_demo->costOf(body));
        return m_demo->completion(body);
    }
    return builtIn(request, body, modelId);
}

ReplyScript ModelRoutingService::builtIn(const HttpRequest &, const QJsonObject &body, const QString &modelId)
{
    // "fake/lines-cr" selects "lines-cr", and an id without a slash is used whole. Replies and
    // counters keep the full id.
    const QString name = modelId.section(QLatin1Char('/'), -1);
    const QString answer = demoAnswer(body);

    if (name == QLatin1String("lines-cr"))
        return streamOf(demoEvents(answer, modelId, "\r"));
    if (name == QLatin1String("lines-crlf"))
        return streamOf(demoEvents(answer, modelId, "\r\n"));
    if (name == QLatin1String("lines-lf"))
        return streamOf(demoEvents(answer, modelId, "\n"));
    if (name == QLatin1String("split-bytes")) {
        // The JSON is UTF-8, so single-byte writes split the multi-byte characters and the CRLF
        // pairs: the emoji alone takes four writes.
        const QByteArray all = demoEvents(QStringLiteral("Grüße ✓ 😀 done"), modelId, "\r\n").join();
        ReplyScript script;
        // Neither a length nor chunked framing is announced, so closing the connection is what
        // ends this body.
        script.head(200, {{"Content-Type", "text/event-stream"}, {"Connection", "close"}});
        for (qsizetype i = 0; i < all.size(); ++i)
            script.write(all.mid(i, 1)).wait(1);
        return script.close();
    }
    if (name == QLatin1String("keepalive")) {
        QList<QByteArray> events = demoEvents(answer, modelId, "\n");
        // Going backwards keeps the lower indexes valid while inserting. Three events become seven
        // entries, with a comment line before the first and after the last.
        for (qsizetype i = events.size(); i >= 0; --i)
            events.insert(i, ": keep-alive\n\n");
        return streamOf(events);
    }
    // The failure arrives inside a 200 reply, so a client that checks just the HTTP status would
    // miss it.
    if (name == QLatin1String("error-before"))
        return streamOf({sse::event(errorBody(QStringLiteral("Provider returned error"), 502)), sse::done()});
    if (name == QLatin1String("error-after")) {
        return streamOf({sse::event(withProvider(sse::contentChunk(QStringLiteral("Partial ")), modelId)),
                         sse::event(errorBody(QStringLiteral("Upstream stream interrupted"), 502)), sse::done()});
    }
    if (name == QLatin1String("choice-error")) {
        QJsonObject failed = sse::contentChunk(QString());
        // Qt's JSON getters return copies, so the changed choice has to be put back into the array
        // and the array into the chunk.
        QJsonArray choices = failed.value(QStringLiteral("choices")).toArray();
        QJsonObject choice = choices.first().toObject();
        choice.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Model overloaded")}});
        choices.replace(0, choice);
        failed.insert(QStringLiteral("choices"), choices);
        return streamOf({sse::event(withProvider(sse::contentChunk(QStringLiteral("Partial ")), modelId)),
                         sse::event(failed), sse::done()});
    }
    if (name == QLatin1String("audio")) {
        QByteArray pcm;
        // A fixed pattern that wraps at 256 (index 37 gives 259, stored as 3), so a test can
        // rebuild the 960 bytes and compare them with the two joined halves of 480.
        for (int i = 0; i < 960; ++i)
            pcm.append(char(i * 7));
        return streamOf({sse::event(withProvider(sse::audioChunk(pcm.left(480), QStringLiteral("Hello ")), modelId)),
                         sse::event(withProvider(sse::audioChunk(pcm.mid(480), QStringLiteral("there.")), modelId)),
                         sse::event(withProvider(sse::finishChunk(QStringLiteral("stop")), modelId)),
                         sse::event(withProvider(sse::usageChunk(9, 40, 0.0013), modelId)), sse::done()});
    }
    // "http-502-html" gives status 502 with an HTML body. A name that does not fit, such as
    // "http-50-json", falls through to the normal answer.
    static const QRegularExpression httpName(QStringLiteral("^http-(\\d{3})-(json|html|badutf8)$"));
    if (const auto match = httpName.match(name); match.hasMatch()) {
        const int status = match.captured(1).toInt();
        const QString kind = match.captured(2);
        if (kind == QLatin1String("json"))
            return ReplyScript::json(status, errorBody(QStringLiteral("Fake failure %1").arg(status), status));
        if (kind == QLatin1String("html"))
            return ReplyScript::full(status, "text/html", "<html><body><h1>Bad gateway</h1></body></html>");
        // The bytes ff and fe never occur in valid UTF-8. The space after them also ends the hex
        // escape, which would otherwise take in the "b".
        return ReplyScript::full(status, "application/json", "{\"error\":{\"message\":\"\xff\xfe broken\"}}");
    }
    // Under the default mount the target leads back to handle(), which answers 404 there, so
    // following the redirect yields no completion.
    if (name == QLatin1String("redirect"))
        return ReplyScript().head(302, {{"Location", defaultPrefix() + "/api/v1/other"}, {"Content-Length", "0"}});
    // Not even a status line is sent, so this exercises the wait for a first response.
    if (name == QLatin1String("stall-headers"))
        return ReplyScript().wait(m_stallMs).close();
    if (name == QLatin1String("stall-mid")) {
        return ReplyScript()
            .head(200, sse::streamHeaders())
            .chunk(sse::event(withProvider(sse::contentChunk(QStringLiteral("Before the stall")), modelId)))
            .wait(m_stallMs)
            .close();
    }
    if (name == QLatin1String("reset-mid-chunk")) {
        const QByteArray next = sse::event(sse::contentChunk(QStringLiteral("never completed")));
        ReplyScript script;
        script.head(200, sse::streamHeaders()).chunk(sse::event(sse::contentChunk(QStringLiteral("First "))));
        // The chunk is framed by hand to announce more than is sent: a 200-byte event writes "c8"
        // as its size and then 100 bytes. The short wait gives them time to arrive, since a reset
        // can discard unread data.
        return script.write(QByteArray::number(next.size(), 16) + "\r\n" + next.left(next.size() / 2))
            .wait(30)
            .reset();
    }
    static const QRegularExpression failName(QStringLiteral("^fail-(\\d+)-then-ok$"));
    if (const auto match = failName.match(name); match.hasMatch()) {
        // The count includes this request: with "fail-2-then-ok" attempts 1 and 2 get 429 and the
        // third goes on below. Resetting the counters starts the series again.
        if (m_attempts.value(modelId) <= match.captured(1).toInt())
            return ReplyScript::json(429, errorBody(QStringLiteral("Rate limit exceeded"), 429));
    }
    // The stream flag matters only from here on; the named streaming scenarios above ignore it. A
    // missing flag counts as false and gives one JSON reply.
    if (!body.value(QStringLiteral("stream")).toBool()) {
        const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("content"), answer}};
        return ReplyScript::json(200, {{QStringLiteral("provider"), demoProvider()},
                                       {QStringLiteral("model"), modelId},
                                       {QStringLiteral("choices"),
                                        QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                               {QStringLiteral("message"), message},
                                                               {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}},
                                       {QStringLiteral("usage"), sse::usageChunk(12, 20, 0.0002).value(QStringLiteral("usage"))}});
    }
    // Unknown names end here too, so any model id gets an answer.
    return streamOf(demoEvents(answer, modelId, "\n"));
}

} // namespace fakecloud
