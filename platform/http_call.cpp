#include "http_call.h"

#include "app_config.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

// The network managers of one thread, kept for its later requests: a manager brings a
// network thread of its own and keeps connections open for reuse. A manager runs only
// six requests per host at once and queues the rest, so it is lent to at most six
// requests at once, whatever their hosts; another request gets another manager.
class HttpManagerPool : public QObject
{
public:
    static constexpr int kRequestsPerManager = 6;

    // The pool of the calling thread, made on first use. On the main thread it goes when
    // the application object begins to go, while events still reach every thread: gone
    // with the application's children, its managers' own threads would still handle
    // events while the application object is half destroyed, which crashed now and then
    // at exit. On any other thread it goes with dropOfThisThread() or else with the end
    // of the thread.
    static HttpManagerPool &ofThisThread()
    {
        HttpManagerPool *&pool = threadPool();
        if (!pool) {
            pool = new HttpManagerPool;
            QThread *thread = QThread::currentThread();
            if (QCoreApplication *app = QCoreApplication::instance(); app && thread == app->thread()) {
                pool->setParent(app);
                qAddPostRoutine(&HttpManagerPool::dropOfThisThread);
            } else {
                QObject::connect(thread, &QThread::finished, pool, &QObject::deleteLater);
            }
        }
        return *pool;
    }

    static void dropOfThisThread() { delete threadPool(); }

    ~HttpManagerPool() override
    {
        if (threadPool() == this)
            threadPool() = nullptr;
    }

    QNetworkAccessManager *lend()
    {
        auto it = std::find_if(m_managers.begin(), m_managers.end(), [](const Lent &entry) {
            return !entry.retired && entry.requests < kRequestsPerManager;
        });
        if (it == m_managers.end()) {
            auto *manager = new QNetworkAccessManager(this);
            manager->setStrictTransportSecurityEnabled(false);
            m_managers.push_back({manager, 0, false});
            it = std::prev(m_managers.end());
        }
        ++it->requests;
        return it->manager;
    }

    static int requestsOfThisThread()
    {
        const HttpManagerPool *pool = threadPool();
        int requests = 0;
        if (pool) {
            for (const Lent &entry : pool->m_managers)
                requests += entry.requests;
        }
        return requests;
    }

    void giveBack(const QNetworkAccessManager *manager)
    {
        for (Lent &entry : m_managers) {
            if (entry.manager == manager)
                --entry.requests;
        }
        dropIdleRetired();
    }

    // A request got no reply (a time-out, a broken or refused connection): the open
    // connections that the managers keep for reuse may be dead too, as after a loss of
    // the network, and would swallow the next requests until their time-outs. No manager
    // lends another request; each goes, with its connections, once its requests have ended.
    void retireAll()
    {
        for (Lent &entry : m_managers)
            entry.retired = true;
        dropIdleRetired();
    }

private:
    struct Lent
    {
        QNetworkAccessManager *manager;
        int requests;
        bool retired;
    };

    void dropIdleRetired()
    {
        const auto idle = [](const Lent &entry) { return entry.retired && entry.requests == 0; };
        for (const Lent &entry : m_managers) {
            if (idle(entry))
                entry.manager->deleteLater();
        }
        m_managers.erase(std::remove_if(m_managers.begin(), m_managers.end(), idle), m_managers.end());
    }
    static HttpManagerPool *&threadPool()
    {
        thread_local HttpManagerPool *pool = nullptr;
        return pool;
    }

    std::vector<Lent> m_managers;
};

namespace {

// A body up to this size is sent as one joined copy; a larger one from its pieces.
constexpr qint64 kJoinedBodyBytes = 1024 * 1024;

// A request body read from its pieces in order, none of them copied whole. It may be
// read again from the start (a request is resent after a dropped connection).
class PiecesDevice : public QIODevice
{
public:
    PiecesDevice(QByteArrayList pieces, qint64 size, QObject *parent)
        : QIODevice(parent)
        , m_pieces(std::move(pieces))
        , m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override
    {
        if (pos < 0 || pos > m_size)
            return false;
        m_offset = pos;
        return QIODevice::seek(pos);
    }
    bool atEnd() const override { return m_offset >= m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 written = 0;
        qint64 start = 0; // of the current piece within the body
        for (const QByteArray &piece : std::as_const(m_pieces)) {
            if (written == maxSize)
                break;
            const qint64 end = start + piece.size();
            if (m_offset < end) {
                const qint64 count = std::min(end - m_offset, maxSize - written);
                std::memcpy(data + written, piece.constData() + (m_offset - start), size_t(count));
                written += count;
                m_offset += count;
            }
            start = end;
        }
        return written;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArrayList m_pieces;
    qint64 m_size;
    qint64 m_offset = 0;
};

const QString &refusedText()
{
    static const QString text = QStringLiteral("only https addresses (or plain http on this machine) are allowed");
    return text;
}

// The connection itself failed (as opposed to an HTTP error status).
bool transportFailed(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}

QCoro::Task<HttpExchange> exchangeWhole(HttpCall call)
{
    HttpExchange result;
    if (!isPermittedServiceUrl(call.url())) {
        result.errorString = refusedText();
        co_return result;
    }
    const std::unique_ptr<HttpStream> stream = call.openStream();
    qint64 received = 0;
    bool cutShort = false; // an error body reached its bound; the rest is not waited for
    for (;;) {
        if (stream->abandoned()) {
            result.outcome = HttpExchange::Outcome::Abandoned;
            result.errorString = stream->failureText();
            co_return result;
        }
        if (stream->bytesAvailable() > 0) {
            const std::optional<int> status = stream->status();
            const bool errorBody = status && (*status < 200 || *status >= 300);
            const qint64 room = (errorBody ? kMaxErrorBodyBytes : kMaxReplyBytes) - result.body.size();
            const QByteArray bytes = stream->read(std::min(std::max<qint64>(room, 0) + 1, stream->bytesAvailable()));
            received += bytes.size();
            result.body += bytes.first(std::min<qint64>(bytes.size(), std::max<qint64>(room, 0)));
            if (bytes.size() > room) {
                result.status = status.value_or(0);
                if (!errorBody) {
                    stream->abort();
                    result.body.clear();
                    result.outcome = HttpExchange::Outcome::TooLarge;
                    result.errorString = QStringLiteral("The reply is larger than %1 MiB").arg(kMaxReplyBytes >> 20);
                    co_return result;
                }
                cutShort = true;
                stream->abort();
                break;
            }
        }
        if (stream->isFinished() && stream->bytesAvailable() == 0)
            break;
        if (stream->timedOut()) {
            stream->abort();
            result.outcome = HttpExchange::Outcome::TimedOut;
            result.status = stream->status().value_or(0);
            result.errorString = QStringLiteral("no reply within %1 ms").arg(call.timeoutLength().count());
            co_return result;
        }
        co_await stream->news();
    }
    const std::optional<int> status = stream->status();
    const bool success = status && *status >= 200 && *status < 300;
    if (status && *status > 0 && (cutShort || !success || stream->complete(received))) {
        // A failure status decides even when its body broke off; only a whole body is kept.
        if (!cutShort && !stream->complete(received))
            result.body.clear();
        result.outcome = HttpExchange::Outcome::Finished;
        result.status = *status;
        result.contentType = stream->rawHeader("Content-Type");
        co_return result;
    }
    result.body.clear();
    result.errorString = stream->failureText();
    co_return result;
}

} // namespace

HttpCall::HttpCall(QByteArray method, QUrl url) : m_method(std::move(method)), m_url(std::move(url))
{
}

HttpCall &HttpCall::header(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
    return *this;
}

HttpCall &HttpCall::body(QByteArray bytes)
{
    m_body = QByteArrayList{std::move(bytes)};
    return *this;
}

HttpCall &HttpCall::body(QByteArrayList pieces)
{
    m_body = std::move(pieces);
    return *this;
}

HttpCall &HttpCall::timeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
    return *this;
}

HttpCall &HttpCall::owner(QObject *owner)
{
    m_owner = owner;
    m_hasOwner = true;
    return *this;
}

QCoro::Task<HttpExchange> HttpCall::send() const
{
    return exchangeWhole(*this);
}

int HttpCall::requestsInFlight()
{
    return HttpManagerPool::requestsOfThisThread();
}

void HttpCall::dropManagersOfThisThread()
{
    HttpManagerPool::dropOfThisThread();
}

std::unique_ptr<HttpStream> HttpCall::openStream() const
{
    if (!isPermittedServiceUrl(m_url))
        throw std::invalid_argument(refusedText().toStdString());
    return std::unique_ptr<HttpStream>(new HttpStream(*this));
}

HttpStream::HttpStream(const HttpCall &call)
{
    QNetworkRequest request(call.m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : call.m_headers)
        request.setRawHeader(name, value);

    HttpManagerPool &pool = HttpManagerPool::ofThisThread();
    m_pool = &pool;
    m_manager = pool.lend();
    qint64 size = 0;
    for (const QByteArray &piece : call.m_body)
        size += piece.size();
    if (call.m_body.size() > 1 && size > kJoinedBodyBytes) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, size);
        auto *pieces = new PiecesDevice(call.m_body, size, this);
        m_reply = m_manager->sendCustomRequest(request, call.m_method, pieces);
    } else {
        m_reply = m_manager->sendCustomRequest(request, call.m_method, call.m_body.join());
    }

    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { wake(); });
    connect(m_reply, &QIODevice::readyRead, this, [this] { wake(); });
    connect(m_reply, &QNetworkReply::finished, this, [this] { wake(); });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        wake();
    });
    restartDeadline(call.m_timeout);

    const auto abandon = [this] {
        m_abandoned = true;
        abort();
        m_pending = true;
        resumeWaiter(); // last: the waiter may end and destroy this stream
    };
    if ((call.m_hasOwner && !call.m_owner) || TaskEnd::reached()) {
        abandon();
        return;
    }
    if (call.m_hasOwner)
        connect(call.m_owner, &QObject::destroyed, this, abandon);
    m_end.emplace(abandon);
}

HttpStream::~HttpStream()
{
    m_waiter = {};
    if (m_manager) { // else the pool, and with it the reply, went with its thread
        m_reply->disconnect(this);
        const QNetworkReply::NetworkError error = m_reply->error();
        const bool noReply = m_timedOut || (transportFailed(error) && error != QNetworkReply::OperationCanceledError);
        abort();
        m_reply->deleteLater();
        if (m_pool) {
            if (noReply)
                m_pool->retireAll();
            m_pool->giveBack(m_manager);
        }
    }
}

void HttpStream::restartDeadline(std::chrono::milliseconds timeout)
{
    m_timedOut = false;
    m_deadline.start(timeout);
}

std::optional<int> HttpStream::status() const
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
}

QByteArray HttpStream::rawHeader(const QByteArray &name) const
{
    return m_reply->rawHeader(name);
}

qint64 HttpStream::bytesAvailable() const
{
    return m_reply->bytesAvailable();
}

QByteArray HttpStream::read(qint64 maxBytes)
{
    return m_reply->read(maxBytes);
}

QByteArray HttpStream::readAll()
{
    return m_reply->readAll();
}

bool HttpStream::isFinished() const
{
    return m_reply->isFinished();
}

bool HttpStream::complete(qint64 receivedBytes) const
{
    // Qt may end a reply whose connection broke mid-body without an error; where the
    // length is known, the count of received bytes tells.
    if (transportFailed(m_reply->error()) || m_abandoned)
        return false;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!length.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return true;
    return receivedBytes >= length.toLongLong();
}

QString HttpStream::failureText() const
{
    if (m_abandoned)
        return QStringLiteral("the request was abandoned");
    return m_reply->error() == QNetworkReply::NoError
        ? QStringLiteral("The connection closed before the reply was complete")
        : m_reply->errorString();
}

void HttpStream::abort()
{
    // A reply goes with its manager, which goes with the pool at the end of the program.
    if (m_manager && m_reply && m_reply->isRunning())
        m_reply->abort();
}

void HttpStream::wake()
{
    m_pending = true;
    if (m_waiter && !m_resumeQueued && m_pool) {
        m_resumeQueued = true;
        // Queued on the pool of this thread, so that the coroutine, which may end and
        // destroy this stream, never runs inside an event delivered to the stream itself.
        QMetaObject::invokeMethod(
            m_pool,
            [stream = QPointer<HttpStream>(this)] {
                if (!stream)
                    return;
                stream->m_resumeQueued = false;
                stream->resumeWaiter();
            },
            Qt::QueuedConnection);
    }
}

void HttpStream::resumeWaiter()
{
    if (auto waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}
