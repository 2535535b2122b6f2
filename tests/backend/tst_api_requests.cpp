#include "app_timings.h"
#include "backend/api_requests/api_manager.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

class TestApiRequests : public QObject
{
    Q_OBJECT
private slots:
    void queryParams()
    {
        // Keys and values are encoded as URI components, in the map's order.
        const ApiMap mixed = {{QStringLiteral("z q"), QStringLiteral("a&b=c/d")},
                              {QStringLiteral("a"), QStringLiteral("é!~*'()")},
                              {QStringLiteral("t"), true},
                              {QStringLiteral("n"), QVariant::fromValue(nullptr)}};
        QCOMPARE(ApiManager::asQueryParams(mixed), QStringLiteral("z%20q=a%26b%3Dc%2Fd&a=%C3%A9!~*'()&t=true"));
        QCOMPARE(ApiManager::withoutNullValues(mixed).size(), 3);
        QCOMPARE(ApiManager::toStringMap(mixed).last(), (QPair<QString, QString>{"n", "null"}));
    }

    void optionsCompareByEveryProperty()
    {
        ApiCallOptions a;
        a.callName = QStringLiteral("GetOpenRouterModels");
        a.apiUrl = QStringLiteral("https://h/api/v1/models");
        ApiCallOptions b = a;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        b.cache = true;
        QVERIFY(!(a == b));
        b = a;
        b.params = {{QStringLiteral("k"), 1}};
        QVERIFY(!(a == b));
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
        QTest::newRow("latin-1 declared") << 201 << QByteArray("application/json; charset=ISO-8859-1")
                                          << QByteArray("[\"caf\xE9\"]") << "[\"café\"]" << true;
        QTest::newRow("bare value") << 200 << QByteArray() << QByteArray(" 42 ") << "42" << true;
        QTest::newRow("not json") << 200 << QByteArray("text/plain") << QByteArray("OK") << "" << true;
        QTest::newRow("two values") << 200 << QByteArray() << QByteArray("1,2") << "" << true;
        QTest::newRow("invalid utf-8") << 200 << QByteArray("application/json; charset=utf-8")
                                       << QByteArray("[\"\xC3\x28\"]") << "" << true;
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
            QCOMPARE(*response.jsonBody, ApiCallResponse::fromHttpResponse(200, {}, expectedJson.toUtf8()).jsonBody.value());
        }
    }

    void failuresBeforeAReplyGiveMinusOne_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http to another host") << "http://192.0.2.1/api/v1/models";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x";
        QTest::newRow("malformed") << "https://";
        QTest::newRow("nothing listening") << "CLOSED";
    }
    void failuresBeforeAReplyGiveMinusOne()
    {
        QFETCH(QString, address);
        if (address == QLatin1String("CLOSED")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            address = QStringLiteral("http://127.0.0.1:%1/api/v1/models").arg(probe.serverPort());
            probe.close();
        }
        const ApiCallResponse response =
            QCoro::waitFor(ApiManager::instance().makeApiCall(QStringLiteral("t"), ApiCallType::GET, address, {}, {}));
        QCOMPARE(response.statusCode, -1);
        QVERIFY(!response.jsonBody.has_value());
        QVERIFY(!response.succeeded());
    }
};

QTEST_GUILESS_MAIN(TestApiRequests)
#include "tst_api_requests.moc"
