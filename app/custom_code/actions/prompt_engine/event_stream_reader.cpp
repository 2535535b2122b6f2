#include "event_stream_reader.h"

#include "app_config.h"
#include "app_timings.h"
#include "model_routing_settings.h"
#include "tessel/util/json_text.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace PromptEngine {

namespace {

// Wakes the reading coroutine when the reply has news (headers, bytes, the end) or
// when the current deadline passes. Wake-ups are remembered, so none is lost between
// two waits, and the coroutine is resumed from the event loop, never from inside one
// of the reply's signals.
class ReplyWatch : public QObject
{
public:
    explicit ReplyWatch(QNetworkReply *reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { wake(); });
        connect(reply, &QIODevice::readyRead, this, [this] { wake(); });
        connect(reply, &QNetworkReply::finished, this, [this] { wake(); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            wake();
        });
    }

    void restartDeadline(std::chrono::milliseconds timeout)
    {
        m_timedOut = false;
        m_deadline.start(timeout);
    }
    bool timedOut() const { return m_timedOut; }

    struct Awaiter
    {
        ReplyWatch *watch;
        bool await_ready() const noexcept { return watch->m_pending; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { watch->m_waiter = handle; }
        void await_resume() const noexcept { watch->m_pending = false; }
    };
    Awaiter next() { return Awaiter{this}; }

private:
    void wake()
    {
        m_pending = true;
        if (m_waiter && !m_resumeQueued) {
            m_resumeQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_resumeQueued = false;
                if (auto waiter = std::exchange(m_waiter, {}))
                    waiter.resume();
            }, Qt::QueuedConnection);
        }
    }

    QTimer m_deadline;
    std::coroutine_handle<> m_waiter;
    bool m_pending = false;
    bool m_timedOut = false;
    bool m_resumeQueued = false;
};

struct ReplyCloser
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// The connection itself failed (as opposed to an HTTP error status).
bool transportFailed(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}

// Whether a finished reply delivered its whole body. Qt may end a reply whose
// connection broke mid-body without an error; where the length is known, the count
// of received bytes tells.
bool bodyComplete(QNetworkReply *reply, qint64 received)
{
    if (transportFailed(reply->error()))
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!length.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return true;
    return received >= length.toLongLong();
}

bool overCap(const QElapsedTimer &stopwatch)
{
    // Measured in whole seconds: with a cap of 600 s the first line at 601 s ends it.
    return stopwatch.elapsed() / 1000 * 1000 > appTimings().streamCapMs;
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
    const QJsonValue message =
        QJsonDocument::fromJson(body).object().value(QLatin1StringView("error")).toObject().value(QLatin1StringView("message"));
    return message.isUndefined() || message.isNull() ? fallback : jsonTextForm(message);
}

QNetworkRequest chatCompletionsRequest(const QString &apiKey, bool streamed)
{
    QNetworkRequest request(modelRoutingUrl(QStringLiteral("/api/v1/chat/completions")));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    if (streamed)
        request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("HTTP-Referer", modelRoutingSettings().appWebAddress.toUtf8());
    request.setRawHeader("X-Title", "ORVANE");
    return request;
}

QCoro::Task<StreamResult> _streamCompletion(QString apiKey, QJsonObject body, std::chrono::milliseconds timeout)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QNetworkRequest request = chatCompletionsRequest(apiKey, true);
    refuseUnlessPermitted(request.url());

    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    std::unique_ptr<QNetworkReply, ReplyCloser> reply(
        manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    ReplyWatch watch(reply.get());

    auto waitForNews = [&]() -> ReplyWatch::Awaiter { return watch.next(); };
    auto timedOut = [&](const char *stage) {
        return StreamFailure(StreamFailure::Kind::Timeout,
                             QStringLiteral("No %1 within %2 ms").arg(QLatin1String(stage)).arg(timeout.count()));
    };
    auto broken = [&] {
        return StreamFailure(StreamFailure::Kind::Connection,
                             reply->error() == QNetworkReply::NoError
                                 ? QStringLiteral("The connection closed before the reply was complete")
                                 : reply->errorString());
    };

    // The status line and headers.
    watch.restartDeadline(timeout);
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    while (!status.isValid()) {
        if (reply->isFinished())
            throw broken();
        co_await waitForNews();
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() && watch.timedOut())
            throw timedOut("reply headers");
    }
    watch.restartDeadline(timeout);

    if (status.toInt() != 200) {
        // The body only improves the message: whatever stops it (silence, a broken
        // connection) leaves "HTTP <status>".
        QByteArray errorBody;
        for (;;) {
            if (reply->bytesAvailable() > 0) {
                errorBody += reply->readAll();
                watch.restartDeadline(timeout);
            }
            if (reply->isFinished() || watch.timedOut())
                break;
            co_await waitForNews();
        }
        StreamResult result;
        const bool complete = reply->isFinished() && bodyComplete(reply.get(), errorBody.size());
        result.error = complete ? httpStatusError(status.toInt(), errorBody) : QStringLiteral("HTTP %1").arg(status.toInt());
        co_return result;
    }

    EventStreamParser parser;
    qint64 received = 0;
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            const QByteArray bytes = reply->readAll();
            received += bytes.size();
            if (parser.feed(bytes, overCap(stopwatch)) > 0)
                watch.restartDeadline(timeout);
        }
        if (!parser.stopped() && reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError || !bodyComplete(reply.get(), received))
                throw broken();
            parser.finish(overCap(stopwatch));
            break;
        }
        if (parser.stopped())
            break;
        if (watch.timedOut())
            throw timedOut("stream line");
        co_await waitForNews();
    }
    if (parser.malformed())
        throw StreamFailure(StreamFailure::Kind::Decoding, QStringLiteral("The reply stream is not valid UTF-8"));
    co_return parser.takeResult();
}

} // namespace PromptEngine
