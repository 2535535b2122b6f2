/*
 * Sends one chat-completions POST and turns the event stream that comes back into a StreamResult.
 * The entry point builds the call, checks its address before anything is sent, and hands the
 * reading to a network thread. There the status decides between collecting a bounded error body
 * and feeding the bytes to an EventStreamParser. Two clocks run: a deadline restarted on progress,
 * and a stopwatch for the whole attempt. A non-200 status or the cap comes back as a result with
 * an error, while time-outs, broken connections and bad UTF-8 are thrown as StreamFailure.
 */
#include "event_stream_reader.h"

#include "app_config.h"
#include "app_timings.h"
#include "http_call.h"
#include "model_routing_settings.h"
#include "network_threads.h"
#include "tessel/util/json_text.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace PromptEngine {

namespace {

bool overCap(const QElapsedTimer &stopwatch, qint64 capMs)
{
    // Measured in whole seconds: with a cap of 600 s the first line at 601 s ends it.
    return stopwatch.elapsed() / 1000 * 1000 > capMs;
}

// The attempt from its request on; runs on a network thread.
QCoro::Task<StreamResult> readStream(HttpCall call, std::chrono::milliseconds timeout, qint64 capMs,
                                     QElapsedTimer stopwatch)
{
    // The first deadline is the wait for the status line and headers.
    const std::unique_ptr<HttpStream> reply = call.timeout(timeout).openStream();

    auto timedOut = [&](const char *stage) {
        return StreamFailure(StreamFailure::Kind::Timeout,
                             QStringLiteral("No %1 within %2 ms").arg(QLatin1String(stage)).arg(timeout.count()));
    };
    auto broken = [&] { return StreamFailure(StreamFailure::Kind::Connection, reply->failureText()); };

    std::optional<int> status = reply->status();
    while (!status) {
        // An ended reply without a status cannot get one any more, so this is tested before
        // waiting again.
        if (reply->isFinished())
            throw broken();
        co_await reply->news();
        status = reply->status();
        if (!status && reply->timedOut())
            throw timedOut("reply headers");
    }
    reply->restartDeadline(timeout);

    if (*status != 200) {
        // The body only improves the message: whatever stops it (silence, a broken
        // connection, a body past its bound) leaves "HTTP <status>".
        QByteArray errorBody;
        bool cutShort = false;
        for (;;) {
            if (reply->bytesAvailable() > 0) {
                // Reads up to one byte past the bound, which tells a body that just fits from one
                // that is too long: with a bound of 10 and 8 bytes held, at most 3 more are taken,
                // and a size of 11 sets cutShort.
                errorBody += reply->read(std::min(kMaxErrorBodyBytes + 1 - errorBody.size(), reply->bytesAvailable()));
                cutShort = errorBody.size() > kMaxErrorBodyBytes;
                reply->restartDeadline(timeout);
            }
            if (cutShort || reply->isFinished() || reply->timedOut())
                break;
            co_await reply->news();
        }
        StreamResult result;
        const bool complete = !cutShort && reply->isFinished() && reply->complete(errorBody.size());
        result.error = complete ? httpStatusError(*status, errorBody) : QStringLiteral("HTTP %1").arg(*status);
        co_return result;
    }

    EventStreamParser parser;
    qint64 received = 0;
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            const QByteArray bytes = reply->readAll();
            received += bytes.size();
            // Bytes for which feed() reports nothing leave the deadline running, so a line that
            // trickles in without ending can still time out.
            if (parser.feed(bytes, overCap(stopwatch, capMs)) > 0)
                reply->restartDeadline(timeout);
        }
        // Once the parser has stopped, how the connection ends no longer matters; before that, a
        // reply short of its full length is a failure and not a shorter answer.
        if (!parser.stopped() && reply->isFinished()) {
            if (!reply->complete(received))
                throw broken();
            parser.finish(overCap(stopwatch, capMs));
            break;
        }
        if (parser.stopped())
            break;
        if (reply->timedOut())
            throw timedOut("stream line");
        co_await reply->news();
    }
    // Reached from both exits of the loop, so bad bytes discard even a result the parser had
    // already gathered.
    if (parser.malformed())
        throw StreamFailure(StreamFailure::Kind::Decoding, QStringLiteral("The reply stream is not valid UTF-8"));
    co_return parser.takeResult();
}

} // namespace

void refuseUnlessPermitted(const QUrl &url)
{
    if (!isPermittedServiceUrl(url))
        throw StreamFailure(StreamFailure::Kind::Refused,
                            QStringLiteral("Refusing to send the key to %1: only https is allowed")
                                .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath)));
}

QString httpStatusError(int status, const QByteArray &body)
{
    const QString fallback = QStringLiteral("HTTP %1").arg(status);
    if (!QUtf8StringView(body).isValidUtf8())
        return fallback;
    // A step whose value is missing or not an object yields an empty object, so {"error":"busy"}
    // ends as undefined and status 503 gives "HTTP 503", while {"error":{"message":"busy"}} passes
    // "busy" on.
    const QJsonValue message = QJsonDocument::fromJson(body)
                                   .object()
                                   .value(QLatin1StringView("error"))
                                   .toObject()
                                   .value(QLatin1StringView("message"));
    return message.isUndefined() || message.isNull() ? fallback : jsonTextForm(message);
}

HttpCall chatCompletionsCall(const QString &apiKey, const QByteArrayList &body, bool streamed)
{
    HttpCall call("POST", modelRoutingUrl(QStringLiteral("/api/v1/chat/completions")));
    call.header("Authorization", "Bearer " + apiKey.toUtf8());
    call.header("Content-Type", "application/json; charset=utf-8");
    if (streamed)
        call.header("Accept", "text/event-stream");
    call.header("HTTP-Referer", modelRoutingSettings().appWebAddress.toUtf8());
    call.header("X-Title", "ORVANE");
    call.body(body);
    return call;
}

QCoro::Task<StreamResult> _streamCompletion(QString apiKey, QByteArrayList body, std::chrono::milliseconds timeout)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const HttpCall call = chatCompletionsCall(apiKey, body, true);
    refuseUnlessPermitted(call.url());
    const qint64 capMs = appTimings().streamCapMs;
    // Read and parsed away from the interface thread, which sees only the result.
    const std::function<QCoro::Task<StreamResult>()> work = [call, timeout, capMs, stopwatch] {
        // The lambda is no coroutine itself: readStream() takes its parameters by value, so the
        // running task holds its own copies and does not depend on these captures.
        return readStream(call, timeout, capMs, stopwatch);
    };
    StreamResult result = co_await onNetworkThread(work);
    co_return result;
}

} // namespace PromptEngine
