/*
 * Runs the REST call layer against a local fake server and checks both directions, the request
 * that arrives there and the ApiCallResponse that comes back. init() mounts a scriptable model
 * list service, a test sends a GET through the shared ApiManager, and awaitTask blocks until the
 * coroutine is done. Query encoding, option comparison and the building of a response from status,
 * type and body are tested by direct calls without a request. Timeouts sit in the process-wide
 * appTimings(), so a test can shorten them in place and init() and cleanup() put the defaults
 * back.
 */
#include "app_timings.h"
#include "await_outcome.h"
#include "backend/api_requests/api_manager.h"
#include "backend/api_requests/get_open_router_models_call.h"
#include "fakecloud/model_list_service.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "log_categories.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

namespace {

// Lets a test read as synchronous code. Parameters are handed over apart from the address, so
// joining them to a query that is already there stays the manager's work.
ApiCallResponse get(const QString &address, const ApiMap &params = {})
{
    return awaitTask(ApiManager::instance().makeApiCall(QStringLiteral("t"), ApiCallType::GET, address, {}, params));
}

} // namespace

class TestApiRequests : public QObject
{
    Q_OBJECT
private:
    // Rebuilt for each test, so the request log starts empty and requests().first() is the first
    // request of the running test.
    std::unique_ptr<FakeCloudFixture> m_cloud;
    // Shared with the server's mount, which lets a test script the reply after mounting.
    std::shared_ptr<fakecloud::ModelListService> m_models;

    QString modelsAddress() const
    {
        return m_cloud->server().origin() + QString::fromLatin1(fakecloud::ModelListService::defaultPrefix());
    }

private slots:
    void init()
    {
        appTimings() = AppTimings();
        m_cloud = std::make_unique<FakeCloudFixture>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs against a
        // server that is not listening.
        QVERIFY(m_cloud->isListening());
        m_models = std::make_shared<fakecloud::ModelListService>();
        m_cloud->server().mount(fakecloud::ModelListService::defaultPrefix(), m_models);
    }
    void cleanup()
    {
        m_cloud.reset();
        appTimings() = AppTimings();
    }

    void modelListCallSendsNoCredentials()
    {
        // The call is given no address, so the request count below also shows that it reached the
        // fake server.
        const ApiCallResponse response = awaitTask(GetOpenRouterModelsCall::call());
        QCOMPARE(response.statusCode, 200);
        QVERIFY(response.succeeded());
        const QJsonArray data = response.jsonBody->toObject().value(QStringLiteral("data")).toArray();
        QCOMPARE(data, fakecloud::ModelListService::demoModels());

        const QList<fakecloud::HttpRequest> requests = m_cloud->server().requests();
        // QCOMPARE leaves the function on a mismatch, so first() is not reached on an empty list.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(requests.first().target, fakecloud::ModelListService::defaultPrefix());
        QVERIFY(requests.first().header("Authorization").isEmpty());
        QVERIFY(requests.first().header("Cookie").isEmpty());
    }

    void queryGoesOutInOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("expected");
        // The first parameter is joined with "?" when the address has no query and with "&" when
        // it has one: "?x=2" grows to "?x=2&a=1&s=x%20y".
        QTest::newRow("no query yet") << "" << QByteArray("?a=1&s=x%20y");
        QTest::newRow("query present") << "?x=2" << QByteArray("?x=2&a=1&s=x%20y");
    }
    void queryGoesOutInOrder()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, expected);
        // "b" holds a null QVariant and must vanish from the query, and the space in "x y" must go
        // out as %20, not as "+".
        const ApiMap params = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), QVariant()}, {QStringLiteral("s"), "x y"}};
        QCOMPARE(get(modelsAddress() + query, params).statusCode, 200);
        QCOMPARE(m_cloud->server().requests().first().target, fakecloud::ModelListService::defaultPrefix() + expected);
    }

    void repliesAsReceived_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasBody");
        // hasBody depends on whether the bytes parse as JSON, not on the status: the 302 with "{}"
        // has a body, the 200 with "fine" has none.
        QTest::newRow("503 html") << 503 << QByteArray("text/html") << QByteArray("<h1>down</h1>") << false;
        QTest::newRow("200 not json") << 200 << QByteArray("text/plain") << QByteArray("fine") << false;
        QTest::newRow("utf-8 json without charset")
            << 200 << QByteArray("application/json") << QByteArray(R"({"data":[{"id":"a/b","name":"Café"}]})") << true;
        QTest::newRow("redirect not followed") << 302 << QByteArray("application/json") << QByteArray("{}") << true;
    }
    void repliesAsReceived()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasBody);
        // Captures by copy, because the reply is built later, while get() below is waiting.
        m_models->setReply([=](const fakecloud::HttpRequest &) {
            return fakecloud::ReplyScript()
                .head(status, {{"Content-Type", contentType},
                               {"Content-Length", QByteArray::number(body.size())},
                               {"Location", "/openrouter/api/v1/models?moved=1"}})
                .write(body);
        });
        const ApiCallResponse response = get(modelsAddress());
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.jsonBody.has_value(), hasBody);
        if (hasBody)
            QCOMPARE(response.jsonBody->toObject(), QJsonDocument::fromJson(body).object());
        // The Location header leads back to the same service, so a followed redirect would show up
        // here as a second request, as would a retry after the 503.
        QCOMPARE(m_cloud->server().requests().size(), 1);
    }

    void schemeIsAddedOnlyWhenMissing()
    {
        QCOMPARE(get(modelsAddress()).statusCode, 200);
        appTimings().restCallTimeoutMs = 500; // the handshake finds no TLS peer and waits
        // Without a scheme the address is taken as https, which this plain server does not speak.
        QString bare = modelsAddress();
        // The same address answered 200 a moment ago, so -1 now can be put down to the missing
        // scheme.
        bare.remove(QStringLiteral("http://"));
        QCOMPARE(get(bare).statusCode, -1);
    }

    void stalledReplyTimesOut()
    {
        appTimings().restCallTimeoutMs = 150;
        // The server stays silent for 3000 ms against a client limit of 150 ms, so the -1 comes
        // from the timeout and not from the close.
        m_models->setReply([](const fakecloud::HttpRequest &) { return fakecloud::ReplyScript().wait(3000).close(); });
        const ApiCallResponse response = get(modelsAddress());
        QCOMPARE(response.statusCode, -1);
        QVERIFY(!response.jsonBody.has_value());
    }

    void queryParams()
    {
        // Keys and values are encoded as URI components, in the map's order.
        const ApiMap mixed = {{QStringLiteral("z q"), QStringLiteral("a&b=c/d")},
                              {QStringLiteral("a"), QStringLiteral("é!~*'()")},
                              {QStringLiteral("t"), true},
                              {QStringLiteral("n"), QVariant::fromValue(nullptr)}};
        // The null "n" is left out and "z q" stays ahead of "a", so the map keeps insertion order
        // and does not sort. "/" becomes %2F and é its two UTF-8 bytes, while !~*'() pass
        // unescaped.
        QCOMPARE(ApiManager::asQueryParams(mixed), QStringLiteral("z%20q=a%26b%3Dc%2Fd&a=%C3%A9!~*'()&t=true"));
        QCOMPARE(ApiManager::withoutNullValues(mixed).size(), 3);
        // Unlike the query, the string map keeps a null entry and spells it "null".
        QCOMPARE(ApiManager::toStringMap(mixed).last(), (QPair<QString, QString>{"n", "null"}));
    }

    void optionsCompareByEveryProperty()
    {
        ApiCallOptions a;
        a.callName = QStringLiteral("GetOpenRouterModels");
        a.apiUrl = QStringLiteral("https://h/api/v1/models");
        ApiCallOptions b = a;
        QVERIFY(a == b);
        // Equal options must hash alike, or a hash lookup would miss an entry that is there.
        QCOMPARE(qHash(a), qHash(b));
        b.cache = true;
        QVERIFY(!(a == b));
        // Starts again from a, so that params is the one difference and not cache as well.
        b = a;
        b.params = {{QStringLiteral("k"), 1}};
        QVERIFY(!(a == b));
        // Unequal values may share a hash in general; for this fixed pair the check shows that
        // params take part in it.
        QVERIFY(qHash(a) != qHash(b));
        QCOMPARE(toText(ApiCallType::GET), QStringLiteral("ApiCallType.GET"));
    }

    void responseFromReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedJson"); // empty: no body
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("json") << 200 << QByteArray("application/json") << QByteArray(R"({"data":[{"id":"a/é"}]})")
                              << R"({"data":[{"id":"a/é"}]})" << true;
        // 0xE9 is é in Latin-1 but broken on its own as UTF-8, so this row passes only if the
        // declared charset is used.
        QTest::newRow("latin-1 declared") << 201 << QByteArray("application/json; charset=ISO-8859-1")
                                          << QByteArray("[\"caf\xE9\"]") << "[\"café\"]" << true;
        QTest::newRow("bare value") << 200 << QByteArray() << QByteArray(" 42 ") << "42" << true;
        // succeeded follows the status alone: a 200 whose body cannot be parsed still succeeds, a
        // 404 with good JSON does not.
        QTest::newRow("not json") << 200 << QByteArray("text/plain") << QByteArray("OK") << "" << true;
        QTest::newRow("two values") << 200 << QByteArray() << QByteArray("1,2") << "" << true;
        // 0xC3 opens a two-byte sequence that 0x28 cannot continue. The whole body is dropped
        // instead of being read with a replacement character.
        QTest::newRow("invalid utf-8") << 200 << QByteArray("application/json; charset=utf-8")
                                       << QByteArray("[\"\xC3\x28\"]") << "" << true;
        // "[1]" would parse as UTF-8, but an unknown charset gives no body; there is no fallback.
        QTest::newRow("unknown charset") << 200 << QByteArray("application/json; charset=x-nothing")
                                         << QByteArray("[1]") << "" << true;
        QTest::newRow("503 html") << 503 << QByteArray("text/html") << QByteArray("<html>down</html>") << "" << false;
        QTest::newRow("error json") << 404 << QByteArray("application/json") << QByteArray(R"({"error":"no"})")
                                    << R"({"error":"no"})" << false;
    }
    void responseFromReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedJson);
        QFETCH(bool, succeeded);
        const ApiCallResponse response = ApiCallResponse::fromHttpResponse(status, contentType, body);
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.succeeded(), succeeded);
        if (expectedJson.isEmpty()) {
            QVERIFY(!response.jsonBody.has_value());
        } else {
            QVERIFY(response.jsonBody.has_value());
            // Compares parsed values, not text, so spacing does not matter. The expected side goes
            // through the same function without a content type and so leans on UTF-8 being the
            // default.
            QCOMPARE(*response.jsonBody, ApiCallResponse::fromHttpResponse(200, {}, expectedJson.toUtf8()).jsonBody.value());
        }
    }

    void failuresBeforeAReplyGiveMinusOne_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http to another host") << "http://192.0.2.1/api/v1/models";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x";
        QTest::newRow("malformed") << "https://";
        // "CLOSED" is a marker, not an address; the test swaps it for a port that is known only at
        // run time.
        QTest::newRow("nothing listening") << "CLOSED";
    }
    void failuresBeforeAReplyGiveMinusOne()
    {
        QFETCH(QString, address);
        if (address == QLatin1String("CLOSED")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            // Listening without a port number lets the system pick a free one. It has to be read
            // before close(), after which serverPort() gives 0 and the connection attempt finds no
            // listener.
            address = QStringLiteral("http://127.0.0.1:%1/api/v1/models").arg(probe.serverPort());
            probe.close();
        }
        // Created right before the call, so the single line counted below belongs to that call.
        LogCapture log(lcNet());
        const ApiCallResponse response =
            awaitTask(ApiManager::instance().makeApiCall(QStringLiteral("t"), ApiCallType::GET, address, {}, {}));
        QCOMPARE(response.statusCode, -1);
        QVERIFY(!response.jsonBody.has_value());
        QVERIFY(!response.succeeded());
        // The reason is not lost: the caller sees no status, the log says why.
        QCOMPARE(log.lines().size(), 1);
        // The line opens with the call name given to makeApiCall, here "t", which ties a failure
        // to its caller.
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("t failed: ")), qPrintable(log.lines().first()));
    }
};

// Provides a QCoreApplication, and with it the event loop that sockets and timers need, without a
// GUI.
QTEST_GUILESS_MAIN(TestApiRequests)
#include "tst_api_requests.moc"
