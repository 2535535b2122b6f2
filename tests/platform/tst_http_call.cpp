/*
 * Runs single HTTP calls against a local fake server and checks what the caller gets back: bounded
 * bodies, unfollowed redirects, parallel requests, abandonment and refusal of plain http to other
 * hosts. Each test starts with a new server and a scripted service mounted under /raw, sets the
 * script, then sends to url(). The server's own record of requests is the second witness beside
 * the returned exchange.
 */
#include "await_outcome.h"
#include "fakecloud_fixture.h"
#include "http_call.h"

#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

using namespace std::chrono_literals;
using fakecloud::ReplyScript;

namespace {

// Answers every request under its prefix with the script a test gives.
class ScriptedService : public fakecloud::FakeService
{
public:
    // Must be set before a request arrives: calling an empty std::function throws.
    std::function<ReplyScript()> script;
    ReplyScript handle(const fakecloud::HttpRequest &, const QByteArray &) override { return script(); }
};

} // namespace

class TestHttpCall : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeCloudFixture> m_cloud;
    std::shared_ptr<ScriptedService> m_service;

    QUrl url() const { return QUrl(m_cloud->server().origin() + QStringLiteral("/raw/x")); }

private slots:
    // A new server for each test and each data row, so the request counts compared below start at
    // zero.
    void init()
    {
        m_cloud = std::make_unique<FakeCloudFixture>();
        QVERIFY(m_cloud->isListening());
        m_service = std::make_shared<ScriptedService>();
        m_cloud->server().mount("/raw", m_service);
    }
    void cleanup() { m_cloud.reset(); }

    void repliesAreReadWithBounds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("bodySize");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<qint64>("keptSize");
        QTest::newRow("success at the bound")
            << 200 << kMaxReplyBytes << int(HttpExchange::Outcome::Finished) << kMaxReplyBytes;
        QTest::newRow("success past the bound")
            << 200 << kMaxReplyBytes + 1 << int(HttpExchange::Outcome::TooLarge) << qint64(0);
        // A long error body is cut, not refused: five times kMaxErrorBodyBytes is sent, one times
        // is kept, and the outcome stays Finished. A success body past its bound is dropped whole
        // instead.
        QTest::newRow("failure body past its bound")
            << 500 << 5 * kMaxErrorBodyBytes << int(HttpExchange::Outcome::Finished) << kMaxErrorBodyBytes;
        QTest::newRow("redirect is a reply, not followed")
            << 302 << qint64(10) << int(HttpExchange::Outcome::Finished) << qint64(10);
    }
    void repliesAreReadWithBounds()
    {
        QFETCH(int, status);
        QFETCH(qint64, bodySize);
        QFETCH(int, outcome);
        QFETCH(qint64, keptSize);
        m_service->script = [status, bodySize] {
            if (status == 302)
                return ReplyScript()
                    .head(302, {{"Location", "http://127.0.0.1:9/elsewhere"}, {"Content-Length", "10"}})
                    .write(QByteArray(10, 'b'));
            return ReplyScript::full(status, "text/plain", QByteArray(bodySize, 'b'));
        };
        // The deadline is not what is tested here: 32 MiB take seconds to come through on a
        // loaded machine or in a sanitizer build, so it is set far beyond that.
        const HttpExchange reply = awaitTask(HttpCall("GET", url()).timeout(5min).send());
        QCOMPARE(int(reply.outcome), outcome);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body.size(), keptSize);
        // A followed redirect to the other address would also change the status compared above; a
        // repeated request would show here.
        QCOMPARE(m_cloud->server().requests().size(), 1);
    }

    void requestsToOneHostRunAtOnce()
    {
        // More than one network manager runs requests to one host at once.
        m_service->script = [] {
            // The 300 ms pause keeps the early requests open until the later ones have arrived, so
            // that they overlap.
            return ReplyScript()
                .wait(300)
                .head(200, {{"Content-Type", "text/plain"}, {"Content-Length", "2"}})
                .write("ok");
        };
        // Qt's network manager runs six HTTP/1.1 requests to one host in parallel by default, so
        // 14 at once need at least three managers (6 + 6 + 2).
        constexpr int count = 14;
        std::vector<QCoro::Task<HttpExchange>> calls;
        for (int i = 0; i < count; ++i)
            calls.push_back(HttpCall("GET", url()).timeout(10s).send());
        // Awaited only after all have been started; awaiting inside the first loop would run them
        // one by one and the peak would be 1.
        for (QCoro::Task<HttpExchange> &call : calls)
            QCOMPARE(awaitTask(std::move(call)).body, QByteArray("ok"));
        QCOMPARE(m_cloud->server().peakOpenRequests(), count);
    }

    // The call ends with its owner, at once: a coroutine tied to an owner never outlives it.
    void ownerGoneAbandonsTheRequestAtOnce()
    {
        // The reply would take 5 s and the deadline is 10 s, so neither can be what ends the call
        // in this test.
        m_service->script = [] { return ReplyScript().wait(5000).close(); };
        auto owner = std::make_unique<QObject>();
        QCoro::Task<HttpExchange> call = HttpCall("GET", url()).owner(owner.get()).timeout(10s).send();
        // The request must have reached the server first, so that the owner goes while the call is
        // waiting for its reply.
        QTRY_COMPARE(m_cloud->server().requests().size(), 1);
        owner.reset();
        // No event loop turn lies between the reset and this check, so the call has to finish
        // inside the owner's destruction.
        QVERIFY(call.isReady());
        QCOMPARE(HttpCall::requestsInFlight(), 0);
        QCOMPARE(awaitTask(std::move(call)).outcome, HttpExchange::Outcome::Abandoned);
    }

    void onlyHttpsLeavesThisMachine()
    {
        // The same refusal shows in two ways: send() reports it as an outcome, while openStream()
        // throws.
        const HttpExchange reply = awaitTask(HttpCall("GET", QUrl(QStringLiteral("http://example.com/x"))).send());
        QCOMPARE(reply.outcome, HttpExchange::Outcome::NetworkError);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 HttpCall("GET", QUrl(QStringLiteral("http://example.com/x"))).openStream());
        QVERIFY(m_cloud->server().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHttpCall)
#include "tst_http_call.moc"
