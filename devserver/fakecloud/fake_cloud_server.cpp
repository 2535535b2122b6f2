/*
 * Runs a small HTTP/1.1 server on the Qt event loop and plays scripted replies, including pauses
 * and broken connections. Each accepted socket gets a Connection, which buffers bytes until a
 * request is complete, records it, and asks route() for the service with the longest matching
 * prefix. The ReplyScript that comes back is a list of steps, and the Connection carries them out
 * one by one, handing control back to the event loop during waits. A connection answers one
 * request at a time, and requests that arrive early stay in its buffer. The server keeps the
 * shared records: the request list and the counts of open requests and their peak.
 */
#include "fake_cloud_server.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace fakecloud {

// The first match wins; a missing header and an empty one both give an empty result.
QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonObject HttpRequest::jsonBody() const
{
    // A body that is not valid JSON, or whose top level is an array, gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

ReplyScript &ReplyScript::write(QByteArray bytes)
{
    // Building a script only appends steps; bytes reach a socket when a Connection runs it.
    m_steps.push_back({StepKind::Write, std::move(bytes), 0});
    return *this;
}

ReplyScript &ReplyScript::wait(int ms)
{
    m_steps.push_back({StepKind::Wait, {}, ms});
    return *this;
}

ReplyScript &ReplyScript::close()
{
    m_steps.push_back({StepKind::Close, {}, 0});
    return *this;
}

ReplyScript &ReplyScript::reset()
{
    m_steps.push_back({StepKind::Reset, {}, 0});
    return *this;
}

ReplyScript &ReplyScript::writeSplit(const QByteArray &bytes, const QList<int> &cuts, int pauseMs)
{
    qsizetype from = 0;
    for (int cut : cuts) {
        // Cuts must ascend; one that repeats, goes back or reaches the end is skipped, so no empty
        // piece is sent. Ten bytes with cuts {3, 3, 7, 12} go out as 3, 4 and 3 bytes with two
        // pauses.
        if (cut <= from || cut >= bytes.size())
            continue;
        write(bytes.mid(from, cut - from));
        wait(pauseMs);
        from = cut;
    }
    return write(bytes.mid(from));
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

ReplyScript &ReplyScript::head(int status, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // No header is added here, so the caller must supply the one that tells the client where the
    // body ends, such as Content-Length.
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    text += "\r\n";
    return write(std::move(text));
}

ReplyScript &ReplyScript::chunk(const QByteArray &data)
{
    // A chunk of size 0 would end the body, so empty data writes nothing; endChunks() sends that
    // mark on purpose.
    if (data.isEmpty())
        return *this;
    // The size is in hexadecimal: 26 bytes are announced as "1a".
    return write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
}

ReplyScript &ReplyScript::endChunks()
{
    return write("0\r\n\r\n");
}

ReplyScript ReplyScript::full(int status, const QByteArray &contentType, const QByteArray &body)
{
    ReplyScript script;
    // Content-Length is sent even for an empty body, so the client knows the reply is over while
    // the connection stays open.
    script.head(status, {{"Content-Type", contentType}, {"Content-Length", QByteArray::number(body.size())}});
    if (!body.isEmpty())
        script.write(body);
    return script;
}

ReplyScript ReplyScript::json(int status, const QJsonObject &body)
{
    return full(status, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// One accepted connection: reads requests one after another and runs each reply script.
class FakeCloudServer::Connection : public QObject
{
public:
    Connection(FakeCloudServer *server, QTcpSocket *socket, int id)
        : QObject(server), m_server(server), m_socket(socket), m_id(id)
    {
        // The connection owns the socket from here on and is itself a child of the server, which
        // is how stop() finds it.
        m_socket->setParent(this);
        // Turns off the gathering of small packets, so that scripted pieces are not held back to
        // be joined with later ones.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        // An error on a socket that is still connected does not end the connection. A lost one may
        // be reported by both signals, which finish() allows for.
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                finish();
        });
    }

    // A connection deleted in mid-reply still has to count its request as closed.
    ~Connection() override { endRequest(); }

private:
    void onReadyRead()
    {
        // Bytes are collected during a reply too; runSteps() looks at them once the script is
        // done.
        m_buffer += m_socket->readAll();
        if (!m_replying)
            tryStartRequest();
    }

    void tryStartRequest()
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        HttpRequest request;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // removes. value() gives empty parts for a short request line.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qsizetype query = request.target.indexOf('?');
        request.path = query < 0 ? request.target : request.target.left(query);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
            request.headers.append({name, value});
        }
        const qsizetype bodyStart = headEnd + 4;
        // Nothing has been taken from the buffer yet, so the head is simply parsed again when more
        // bytes arrive. With the head ending at 60 and a length of 20, the body starts at 64 and
        // 84 bytes are needed.
        if (m_buffer.size() - bodyStart < contentLength)
            return;
        request.body = m_buffer.mid(bodyStart, contentLength);
        // Whatever remains is the start of the next request.
        m_buffer.remove(0, bodyStart + contentLength);
        request.arrivalMs = m_server->m_clock.elapsed();
        request.connectionId = m_id;

        // Set before the signal and the service run, so that bytes arriving meanwhile cannot start
        // a second request.
        m_replying = true;
        m_requestOpen = true;
        m_server->requestOpened();
        // Recorded before routing, so the service and the signal's receivers already find this
        // request in the list.
        m_server->m_requests.append(request);
        emit m_server->requestReceived(request);
        m_script = m_server->route(request).steps();
        m_step = 0;
        runSteps();
    }

    void runSteps()
    {
        // A pending wait can end after the client has gone, while the deferred deletion is still
        // due.
        if (m_finished)
            return;
        while (m_step < m_script.size()) {
            // The index moves on before the step runs, so a resumed script continues after its
            // wait.
            const ReplyScript::Step &step = m_script[m_step++];
            switch (step.kind) {
            case ReplyScript::StepKind::Write:
                m_socket->write(step.bytes);
                // Pushes the bytes out now; otherwise they could sit in Qt's buffer and merge with
                // the next write.
                m_socket->flush();
                break;
            case ReplyScript::StepKind::Wait:
                // With this object as context, the timer dies with the connection.
                QTimer::singleShot(step.ms, this, [this] { runSteps(); });
                return;
            case ReplyScript::StepKind::Close:
                m_closing = true;
                // Pending bytes are still sent before the socket closes. m_replying stays true, so
                // later input starts no request.
                m_socket->disconnectFromHost();
                endRequest();
                return;
            case ReplyScript::StepKind::Reset: {
                m_closing = true;
                m_socket->flush();
                // Lingering for zero seconds makes the close send a reset instead of an orderly
                // end. It must be set before abort(), which gives up the descriptor.
                const linger hard{1, 0};
                ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                m_socket->abort();
                finish();
                return;
            }
            }
        }
        // A script without a closing step keeps the connection alive. The request is counted as
        // closed before a buffered one starts, so the two do not overlap in the peak.
        endRequest();
        m_replying = false;
        if (!m_closing)
            tryStartRequest();
    }

    void endRequest()
    {
        // Several paths lead here for the same request; the flag makes the count drop and the
        // signal fire once.
        if (!m_requestOpen)
            return;
        m_requestOpen = false;
        m_server->requestClosed();
        emit m_server->replyFinished(m_id);
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        endRequest();
        m_script.clear();
        // Deletion is deferred because this can run inside a signal of the socket, which the
        // connection owns.
        deleteLater();
    }

    FakeCloudServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    QByteArray m_buffer;
    std::vector<ReplyScript::Step> m_script;
    size_t m_step = 0;
    bool m_replying = false;
    bool m_requestOpen = false;
    bool m_closing = false;
    bool m_finished = false;
};

FakeCloudServer::FakeCloudServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeCloudServer::onNewConnection);
}

FakeCloudServer::~FakeCloudServer()
{
    // Connections are children; close them before the records they update go away.
    const auto connections = findChildren<Connection *>(Qt::FindDirectChildrenOnly);
    for (Connection *connection : connections)
        delete connection;
}

bool FakeCloudServer::listen(quint16 port, const QHostAddress &address)
{
    // Restarted at each listen(), so arrival times count from the latest one. Port 0 lets the
    // system choose; port() then tells which.
    m_clock.start();
    return m_server.listen(address, port);
}

void FakeCloudServer::stop()
{
    // Closed first so that no new connection joins while the existing ones are deleted. The
    // recorded requests stay.
    m_server.close();
    const auto connections = findChildren<Connection *>(Qt::FindDirectChildrenOnly);
    for (Connection *connection : connections)
        delete connection;
}

quint16 FakeCloudServer::port() const
{
    return m_server.serverPort();
}

QString FakeCloudServer::errorString() const
{
    return m_server.errorString();
}

QString FakeCloudServer::origin() const
{
    return QStringLiteral("http://%1:%2").arg(m_server.serverAddress().toString()).arg(port());
}

void FakeCloudServer::mount(const QByteArray &prefix, std::shared_ptr<FakeService> service)
{
    m_services.append({prefix, std::move(service)});
}

QList<HttpRequest> FakeCloudServer::requestsTo(QByteArrayView pathSuffix) const
{
    QList<HttpRequest> matching;
    for (const HttpRequest &request : m_requests) {
        if (request.path.endsWith(pathSuffix))
            matching.append(request);
    }
    return matching;
}

void FakeCloudServer::clearRecords()
{
    m_requests.clear();
    // Requests still being answered count towards the new peak, so it starts at their number and
    // not at zero.
    m_peak = m_open;
}

void FakeCloudServer::onNewConnection()
{
    // One signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new Connection(this, socket, m_nextConnectionId++);
}

ReplyScript FakeCloudServer::route(const HttpRequest &request)
{
    const std::pair<QByteArray, std::shared_ptr<FakeService>> *best = nullptr;
    qsizetype bestLength = -1;
    for (const auto &entry : m_services) {
        const QByteArray &prefix = entry.first;
        // A prefix must end at a slash: "/documents" takes "/documents/v1" but not
        // "/documentsold". The index is in range, since a path that starts with the prefix and
        // differs from it is longer.
        const bool matches = request.path == prefix
            || (request.path.startsWith(prefix) && (prefix.endsWith('/') || request.path.at(prefix.size()) == '/'));
        // On equal prefixes the service mounted first wins.
        if (matches && prefix.size() > bestLength) {
            best = &entry;
            bestLength = prefix.size();
        }
    }
    if (!best)
        return ReplyScript::json(404, {{QStringLiteral("error"),
                                        QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}}}});
    // The service sees the path after its prefix, here "/v1", or nothing on an exact match; the
    // query remains in request.target.
    return best->second->handle(request, request.path.mid(bestLength));
}

void FakeCloudServer::requestOpened()
{
    ++m_open;
    m_peak = std::max(m_peak, m_open);
}

void FakeCloudServer::requestClosed()
{
    --m_open;
}

} // namespace fakecloud
