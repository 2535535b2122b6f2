/*
 * Checks the fake cloud server itself: how a scripted reply ends on the wire, how requests are
 * routed and recorded, and how overlapping requests and repeated attempts are counted.
 * ScriptedService hands each request to a function of the test, which returns the ReplyScript to
 * play. Where the exact bytes or the connection matter, the tests write requests by hand to a
 * socket; the others use Qt's network classes. Services are mounted before the server listens.
 */
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/model_routing_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace fakecloud;

namespace {

// A service that answers with whatever script the test gives it.
class ScriptedService : public FakeService
{
public:
    explicit ScriptedService(std::function<ReplyScript(const HttpRequest &, const QByteArray &)> reply)
        : m_reply(std::move(reply)) {}
    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override
    {
        return m_reply(request, subPath);
    }

private:
    std::function<ReplyScript(const HttpRequest &, const QByteArray &)> m_reply;
};

// Content-Length is written even for an empty body, so the server can tell where one request ends
// and the next begins when several share a connection. The X-Trace header is there to be looked up
// in the recorded request.
QByteArray rawRequest(const QByteArray &method, const QByteArray &target, const QByteArray &body)
{
    return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Trace: t1\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class TestFakeCloud : public QObject
{
    Q_OBJECT

private slots:
    void scriptEndings_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("close") << false;
        QTest::newRow("reset") << true;
    }
    void scriptEndings()
    {
        QFETCH(bool, reset);
        FakeCloudServer server;
        server.mount("/svc", std::make_shared<ScriptedService>([reset](const HttpRequest &, const QByteArray &) {
            ReplyScript script;
            // The pieces are cut at awkward places: between the two characters of a line break,
            // and after the first byte of a two-byte UTF-8 character. They must arrive byte for
            // byte, without being held back or repaired.
            script.write("HTTP/1.1 200 OK\r\n\r\nab\r").wait(40).write("\nc\xc3");
            return reset ? script.wait(40).reset() : script.close();
        }));
        QVERIFY(server.listen());

        // A plain socket, to tell an orderly close (end of file) from a reset.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        const QByteArray request = rawRequest("GET", "/svc/x", {});
        QCOMPARE(::send(fd, request.constData(), size_t(request.size()), 0), ssize_t(request.size()));
        QByteArray received;
        int ending = 0; // 1: end of file, 2: reset
        // MSG_DONTWAIT keeps recv from blocking this thread, so qWaitFor can go on handling events
        // between polls. When nothing has arrived yet, recv fails with another errno, ending stays
        // 0 and the next poll tries again.
        QVERIFY(QTest::qWaitFor([&] {
            char buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                received.append(buffer, n);
            else if (n == 0)
                ending = 1;
            else if (errno == ECONNRESET)
                ending = 2;
            return ending != 0;
        }, 5000));
        ::close(fd);
        QCOMPARE(ending, reset ? 2 : 1);
        // A reset may discard bytes that were not read yet, so the content is compared just for
        // the orderly close.
        if (!reset)
            QCOMPARE(received, QByteArray("HTTP/1.1 200 OK\r\n\r\nab\r\nc\xc3"));
        QTRY_COMPARE(server.openRequests(), 0);
    }

    void requestsAreRecordedAndRoutedByLongestPrefix()
    {
        FakeCloudServer server;
        // The reply shows which service answered and the subPath it got, for example "ab:/c" for
        // "/a/b/c?x=1": both prefixes match, the longer one wins and the query is left out.
        auto named = [](QByteArray name) {
            return std::make_shared<ScriptedService>([name](const HttpRequest &, const QByteArray &subPath) {
                return ReplyScript::full(200, "text/plain", name + ':' + subPath);
            });
        };
        server.mount("/a", named("a"));
        server.mount("/a/b", named("ab"));
        QVERIFY(server.listen());

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(client.waitForConnected(5000));
        QByteArray received;
        connect(&client, &QTcpSocket::readyRead, &client, [&] { received += client.readAll(); });
        // Four requests on one kept-alive connection, the last two sent together.
        client.write(rawRequest("POST", "/a/b/c?x=1", "{\"k\":1}"));
        QTRY_VERIFY(received.endsWith("ab:/c"));
        client.write(rawRequest("GET", "/a/x", {}));
        QTRY_VERIFY(received.endsWith("a:/x"));
        // "/ab" begins with the characters of "/a" but is a different path segment, so it gets the
        // 404. "/a" matches exactly and leaves an empty subPath, hence the bare "a:". As that
        // answer must come last, replies have to keep the order of the requests.
        client.write(rawRequest("GET", "/ab", {}) + rawRequest("GET", "/a", {}));
        QTRY_VERIFY(received.endsWith("a:"));
        QVERIFY(received.contains("404 Not Found"));

        const QList<HttpRequest> requests = server.requests();
        // The request answered with 404 is recorded too.
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].target, QByteArray("/a/b/c?x=1"));
        QCOMPARE(requests[0].path, QByteArray("/a/b/c"));
        // Sent as X-Trace and found as x-trace, so the lookup ignores case, while the stored names
        // keep theirs.
        QCOMPARE(requests[0].header("x-trace"), QByteArray("t1"));
        QCOMPARE(requests[0].headers.first().first, QByteArray("Host"));
        QCOMPARE(requests[0].jsonBody().value(QStringLiteral("k")).toInt(), 1);
        for (const HttpRequest &request : requests)
            QCOMPARE(request.connectionId, requests[0].connectionId);
        QVERIFY(requests[3].arrivalMs >= requests[0].arrivalMs);
        QCOMPARE(server.requestsTo("/x").size(), 1);
    }

    void peakCountsOverlappingRequests()
    {
        FakeCloudServer server;
        server.mount("/slow", std::make_shared<ScriptedService>([](const HttpRequest &, const QByteArray &) {
            // The wait comes before the head, so each request stays open for 300 ms and the nine
            // can overlap.
            return ReplyScript().wait(300).head(200, {{"Content-Length", "2"}}).write("ok");
        }));
        QVERIFY(server.listen());
        constexpr int count = 9;
        // One manager opens at most six connections to a host at a time. With a manager for each
        // request, all nine can be open together.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        int finished = 0;
        for (int i = 0; i < count; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkReply *reply = managers.back()->get(QNetworkRequest(QUrl(server.origin() + "/slow")));
            connect(reply, &QNetworkReply::finished, reply, [&finished, reply] {
                // Adds 1 just for the right body, so a failed reply leaves the count short and the
                // wait below times out.
                finished += reply->readAll() == "ok";
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished, count, 10000);
        QCOMPARE(server.peakOpenRequests(), count);
        QCOMPARE(server.openRequests(), 0);
    }

    void failThenSucceedCountsPerModel()
    {
        FakeCloudServer server;
        auto routing = std::make_shared<ModelRoutingService>();
        server.mount(ModelRoutingService::defaultPrefix(), routing);
        QVERIFY(server.listen());
        QNetworkAccessManager manager;
        auto post = [&](const QByteArray &authorization) {
            QNetworkRequest request(QUrl(server.origin() + "/openrouter/api/v1/chat/completions"));
            request.setRawHeader("Authorization", authorization);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            std::unique_ptr<QNetworkReply> reply(manager.post(request, R"({"model":"x/fail-2-then-ok","stream":true})"));
            // The -1 returned after a timeout equals no HTTP status, so the comparison in the
            // caller fails.
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
                return -1;
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        // Without a key the request is refused and does not count as an attempt. The next two get
        // 429, the third succeeds, and the count is 3 although four requests were sent.
        QCOMPARE(post(""), 401);
        QCOMPARE(post("Bearer k"), 429);
        QCOMPARE(post("Bearer k"), 429);
        QCOMPARE(post("Bearer k"), 200);
        QCOMPARE(routing->attempts(QStringLiteral("x/fail-2-then-ok")), 3);
    }
};

QTEST_GUILESS_MAIN(TestFakeCloud)
#include "tst_fakecloud.moc"
