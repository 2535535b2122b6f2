#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

namespace fakecloud {

// One request as it reached the server.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;  // as sent: path and query
    QByteArray path;    // target without the query
    QList<QPair<QByteArray, QByteArray>> headers; // in arrival order, names as sent
    QByteArray body;
    qint64 arrivalMs = 0; // since the server started listening
    int connectionId = 0;

    // First header of that name (case-insensitive), or empty.
    QByteArray header(QByteArrayView name) const;
    // The body decoded as a JSON object (empty when it is not one).
    QJsonObject jsonBody() const;
};

// What the server does with one connection after a request: a list of steps run in
// order. A script that ends without close() or reset() leaves the connection open for
// the next request, so it must frame its body (Content-Length or chunked).
class ReplyScript
{
public:
    enum class StepKind { Write, Wait, Close, Reset };
    struct Step
    {
        StepKind kind;
        QByteArray bytes;
        int ms = 0;
    };

    ReplyScript &write(QByteArray bytes);
    ReplyScript &wait(int ms);
    ReplyScript &close(); // orderly close after everything written has gone out
    ReplyScript &reset(); // abortive close (TCP reset)

    // Writes `bytes` as pieces cut at the given offsets, pausing `pauseMs` between them.
    ReplyScript &writeSplit(const QByteArray &bytes, const QList<int> &cuts, int pauseMs);

    // The status line and headers, ending with the blank line.
    ReplyScript &head(int status, const QList<QPair<QByteArray, QByteArray>> &headers);
    // One chunk of a chunked body; an empty `data` writes nothing.
    ReplyScript &chunk(const QByteArray &data);
    // The last chunk of a chunked body.
    ReplyScript &endChunks();

    // A whole reply with a Content-Length body.
    static ReplyScript full(int status, const QByteArray &contentType, const QByteArray &body);
    static ReplyScript json(int status, const QJsonObject &body);

    const std::vector<Step> &steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
};

QByteArray reasonPhrase(int status);

// A service mounted under a path prefix of the server.
class FakeService
{
public:
    virtual ~FakeService() = default;
    // `subPath` is the request's path after the mount prefix ("" or starting with "/").
    virtual ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) = 0;
};

// One loopback HTTP/1.1 server for every fake service. Requests go to the service whose
// prefix is the longest match of the path; anything else gets 404. Request bodies are
// read by Content-Length (what the application's clients send); connections stay open
// between requests unless a script closes them.
class FakeCloudServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeCloudServer(QObject *parent = nullptr);
    ~FakeCloudServer() override;

    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    // Goes down as a server whose machine went off line: the open connections close and
    // every later connection is refused.
    void stop();
    quint16 port() const;
    QString errorString() const;
    // "http://127.0.0.1:PORT" without a trailing slash.
    QString origin() const;

    void mount(const QByteArray &prefix, std::shared_ptr<FakeService> service);

    QList<HttpRequest> requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(QByteArrayView pathSuffix) const;
    int openRequests() const { return m_open; }
    int peakOpenRequests() const { return m_peak; }
    void clearRecords();

signals:
    void requestReceived(const fakecloud::HttpRequest &request);
    void replyFinished(int connectionId);

private:
    class Connection;
    void onNewConnection();
    ReplyScript route(const HttpRequest &request);
    void requestOpened();
    void requestClosed();

    QTcpServer m_server;
    QElapsedTimer m_clock;
    QList<QPair<QByteArray, std::shared_ptr<FakeService>>> m_services;
    QList<HttpRequest> m_requests;
    int m_open = 0;
    int m_peak = 0;
    int m_nextConnectionId = 1;
};

} // namespace fakecloud
