/*
 * Drives the callable-function client against an in-process fake cloud and checks both sides of
 * the wire: what the client sends, and what value or error it makes of each reply. A test sets up
 * a canned reply or a fault, makes the call, waits for it to finish and compares the outcome,
 * mostly as one line of text; the server's request log then shows what was sent. Identity, the
 * functions client and the timings are process-wide, so they are put back around every test. Tests
 * that go through callCloudFunction must register a client first, while the others build their
 * own.
 */
#include "app_config.h"
#include "app_timings.h"
#include "await_outcome.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "custom_code/actions/prompt_engine/model_catalogue.h"
#include "fakecloud_fixture.h"
#include "test_token_identity.h"
#include "identity_client.h"
#include "log_capture.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "platform_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using fakecloud::FunctionsService;
using fakecloud::ReplyFault;
namespace typed = fakecloud::typed;

namespace {

// Parses any JSON value, bare numbers and strings included. QJsonDocument takes only an object or
// a list at the top level, so the text is wrapped in a list and its first element taken: 5 is read
// as [5] and comes back as 5.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().first();
}

// A configuration whose functions address is a template.
QByteArray configWithFunctionsTemplate()
{
    // {region} is filled from functionsRegion and {project} from projectId, so these values give
    // the host europe-west1-orvane-dev.functions.example.
    return QByteArrayLiteral(
        "{\"project\": {\"projectId\": \"orvane-dev\", \"apiKey\": \"k\", \"functionsRegion\": \"europe-west1\"},"
        " \"services\": {\"identity\": \"https://id.example\", \"token\": \"https://token.example\","
        " \"documents\": \"https://docs.example\","
        " \"functions\": \"https://{region}-{project}.functions.example\","
        " \"modelRouting\": \"https://models.example\", \"updates\": \"https://updates.example\","
        " \"makerWebsite\": \"https://maker.example\"}}");
}

using CallOutcome = AwaitOutcome<FunctionsError, QJsonValue>;

} // namespace

// Qt Test runs init and cleanup around every test and every data row, so canned replies, queued
// faults and logged requests do not carry over from one row to the next.
class TestCallableTransport : public QObject
{
    Q_OBJECT

private:
    // Owns the fake cloud for one test. The two pointers below are borrowed from it and are valid
    // only between init and cleanup.
    std::unique_ptr<FakeCloudFixture> m_cloud;
    fakecloud::DocumentsService *m_documents = nullptr;
    FunctionsService *m_functions = nullptr;

    QUrl functionsUrl() const { return m_cloud->functionsUrl(); }

    // Calls a function by name on the fake server and waits for its outcome, so a failure comes
    // back as data instead of an exception. The payload defaults to null, which still goes out as
    // a "data" key.
    CallOutcome call(const QString &name, const QJsonValue &payload = QJsonValue::Null)
    {
        // The client is a local: the wait ends before it goes out of scope, so the call never
        // outlives it.
        const WindowsFirebaseFunctions functions{functionsUrl()};
        return awaitOutcome<FunctionsError>(functions.httpsCallable(QString(), name).call(payload));
    }

    // Turns an outcome into one comparable string: "code message" for an error, otherwise the
    // value as compact JSON. A value is wrapped in a list because a JSON document cannot hold a
    // bare scalar, so 5 becomes "[5]".
    static QString describe(const CallOutcome &outcome)
    {
        // The error is looked at first, since the value is dereferenced without a check below.
        if (outcome.error)
            return outcome.error->code() + QLatin1Char(' ') + outcome.error->message();
        return QString::fromUtf8(QJsonDocument(QJsonArray{*outcome.value}).toJson(QJsonDocument::Compact));
    }

private slots:
    void init()
    {
        appTimings() = AppTimings();
        m_cloud = std::make_unique<FakeCloudFixture>();
        QVERIFY(m_cloud->isListening());
        // Taken afresh for each test, as the previous fixture and its services are gone by now.
        m_documents = &m_cloud->documents();
        m_functions = &m_cloud->functions();
    }

    void cleanup()
    {
        // The process-wide clients go before the fixture does, so none is left registered with the
        // address of a server that has stopped.
        PlatformServices::reset();
        setCloudFunctions(nullptr);
        m_cloud.reset();
        // Undoes a shortened time-out, such as the 300 ms of the deadline test.
        appTimings() = AppTimings();
    }

    // Checks a freshly built AppTimings, not the shared one that tests alter.
    void callTimeoutDefaultsToOneMinute() { QCOMPARE(AppTimings().callableTimeoutMs, 60000); }

    void addressComesFromTheConfigurationTemplate()
    {
        const QByteArray json = configWithFunctionsTemplate();
        const AppConfigResult parsed = parseAppConfig(json, QStringLiteral("orvane.json"));
        // Stops the test with the parser's message when there is no configuration, because the
        // next line dereferences it.
        QVERIFY2(parsed.config, qPrintable(parsed.error));
        const WindowsFirebaseFunctions functions(*parsed.config);
        QCOMPARE(functions.httpsCallable(QStringLiteral("http://emulator"), QStringLiteral("getZdrModels")).url(),
                 QUrl(QStringLiteral("https://europe-west1-orvane-dev.functions.example/getZdrModels")));
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // a JSON result, or "<code> <message>"
        const QByteArray json = "application/json";
        QTest::newRow("result") << 200 << json << QByteArray(R"({"result": 5})") << "[5]";
        QTest::newRow("data without result") << 200 << json << QByteArray(R"({"data": {"x": 1}})") << R"([{"x":1}])";
        // The presence of "result" decides, not its value: a null there is a real answer and
        // "data" is not consulted.
        QTest::newRow("null result wins over data") << 200 << json << QByteArray(R"({"result": null, "data": 3})")
                                                    << "[null]";
        QTest::newRow("neither result nor data") << 200 << json << QByteArray("{}") << "[null]";
        QTest::newRow("error with status and message")
            << 500 << json << QByteArray(R"({"error": {"status": "PERMISSION_DENIED", "message": "Not yours"}})")
            << "permission-denied Not yours";
        // With neither status nor message given, the code falls back to internal and the message
        // to INTERNAL.
        QTest::newRow("empty error object") << 500 << json << QByteArray(R"({"error": {}})") << "internal INTERNAL";
        // An error object outranks both the 200 status and the result beside it. Without a
        // message, the status name serves as the message.
        QTest::newRow("error inside a 200 reply")
            << 200 << json << QByteArray(R"({"error": {"status": "FAILED_PRECONDITION"}, "result": 1})")
            << "failed-precondition FAILED_PRECONDITION";
        // Only an object counts as a callable error. Anything else is reported as internal, with
        // the HTTP status and the raw body as the message.
        QTest::newRow("error that is no object") << 400 << json << QByteArray(R"({"error": "bad"})")
                                                 << R"(internal HTTP 400: {"error": "bad"})";
        QTest::newRow("plain-text 404") << 404 << QByteArray("text/plain") << QByteArray("Page not found")
                                        << "internal HTTP 404: Page not found";
        // Success needs a JSON object at the top level, so even valid JSON of another shape fails
        // despite the 200.
        QTest::newRow("200 with a list") << 200 << json << QByteArray("[1, 2]") << "internal HTTP 200: [1, 2]";
        // (Plain literals: the meta-object compiler miscounts braces in raw strings.)
        QTest::newRow("200 with broken JSON") << 200 << json << QByteArray("{\"result\": ")
                                              << "internal HTTP 200: {\"result\": ";
        // The number is 2^53 + 1, the first whole number a double cannot hold, so its last digit
        // shows whether the value stayed an integer all the way.
        QTest::newRow("wrapped 64-bit integer")
            << 200 << json
            << QByteArray(R"({"result": {"n": {"@type": "type.googleapis.com/google.protobuf.Int64Value",
                                                "value": "9007199254740993"}}})")
            << R"([{"n":9007199254740993}])";
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The fourth member holds extra reply headers, which the redirect test fills with a
        // Location.
        m_functions->setReply(QStringLiteral("fn"), {status, body, contentType, {}, {}});
        const CallOutcome outcome = call(QStringLiteral("fn"));
        QCOMPARE(describe(outcome), expected);
        if (outcome.error)
            QCOMPARE(outcome.error->plugin(), QStringLiteral("firebase_functions"));
    }

    void decodeUnwrapsInt64Values_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("beyond 2^53") << QByteArray(R"({"@type": "x.Int64Value", "value": "9007199254740993"})")
                                     << QByteArray("9007199254740993");
        // Unwrapping reaches into nested lists and maps, and the unsigned type accepts a minus
        // sign: "-5" becomes -5.
        QTest::newRow("unsigned, in lists and maps")
            << QByteArray(R"([{"a": {"@type": "x.UInt64Value", "value": "-5"}}, 2])") << QByteArray(R"([{"a": -5}, 2])");
        // Text that is not wholly a number is handed back as the string itself, not cut down to
        // 12.
        QTest::newRow("value not a number") << QByteArray(R"({"@type": "x.Int64Value", "value": "12abc"})")
                                            << QByteArray(R"("12abc")");
        // A wrapper without a value must become null, not undefined: assigning undefined to a key
        // of a QJsonObject removes that key.
        QTest::newRow("no value keeps its key as null")
            << QByteArray(R"({"n": {"@type": "x.Int64Value"}, "l": [{"@type": "x.Int64Value"}]})")
            << QByteArray(R"({"n": null, "l": [null]})");
        QTest::newRow("other @type stays a map") << QByteArray(R"({"@type": "x.Int32Value", "value": "3"})")
                                                 << QByteArray(R"({"@type": "x.Int32Value", "value": "3"})");
    }

    void decodeUnwrapsInt64Values()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QByteArray, decoded);
        const QJsonValue value = WindowsHttpsCallable::decode(parse(wire));
        QCOMPARE(value, parse(decoded));
        // Read back as an integer as well: through a double the number would have turned into
        // 9007199254740992.
        if (wire.contains("9007199254740993"))
            QCOMPARE(value.toInteger(), qint64(9007199254740993));
    }

    void noReplyInTimeIsDeadlineExceeded()
    {
        // Shortened before the call is made, so the test need not wait out the default minute.
        appTimings().callableTimeoutMs = 300;
        FunctionsService::CannedReply reply;
        reply.body = R"({"result": 1})";
        // The body alone would be a success; the hang is what makes the call run into its
        // time-out.
        reply.fault = ReplyFault::hang();
        m_functions->setReply(QStringLiteral("slowFn"), reply);
        QCOMPARE(describe(call(QStringLiteral("slowFn"))), QStringLiteral("deadline-exceeded Cloud Function slowFn timed out"));
    }

    void brokenConnectionsAreUnavailable()
    {
        // The network stack tries a broken connection again by itself (three times in all).
        m_functions->queueFault(ReplyFault::drop(), 3);
        const CallOutcome dropped = call(QStringLiteral("getZdrModels"));
        QVERIFY(dropped.error);
        QCOMPARE(dropped.error->code(), QStringLiteral("unavailable"));
        // Only the prefix is compared, as the rest is left open to the network stack's own
        // wording.
        QVERIFY(dropped.error->message().startsWith(QStringLiteral("Network error calling function: ")));

        // Listening and closing again yields a local port that very probably has no listener, so
        // connecting to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The port has to be read before close(), after which serverPort() returns 0.
        const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/functions/us-central1-orvane-dev").arg(closed.serverPort()));
        closed.close();
        const auto refused = awaitOutcome<FunctionsError>(
            WindowsFirebaseFunctions(nowhere).httpsCallable(QString(), QStringLiteral("getZdrModels")).call());
        QVERIFY(refused.error);
        QCOMPARE(refused.error->code(), QStringLiteral("unavailable"));
    }

    void requestCarriesDataAndTokenOfTheSignedInUser()
    {
        auto identity = std::make_unique<TestTokenIdentity>(QStringLiteral("u1"));
        // Ownership moves to PlatformServices on the next line; this pointer stays usable until
        // cleanup resets it and is needed for the refresh count at the end.
        TestTokenIdentity *signedIn = identity.get();
        PlatformServices::setIdentity(std::move(identity));
        m_functions->setResult(QStringLiteral("fn"), QJsonValue(true));

        const QJsonObject payload{{QStringLiteral("companyId"), QStringLiteral("c1")},
                                  {QStringLiteral("creditAmount"), 25.5},
                                  {QStringLiteral("big"), QJsonValue(qint64(9007199254740993))}};
        // The call with a payload goes first and the one without second, which is the order
        // requests[0] and requests[1] rely on.
        QCOMPARE(describe(call(QStringLiteral("fn"), payload)), QStringLiteral("[true]"));
        QCOMPARE(describe(call(QStringLiteral("fn"))), QStringLiteral("[true]"));

        const auto requests = m_cloud->server().requestsTo("/functions/us-central1-orvane-dev/fn");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer id-token-u1"));
        QCOMPARE(requests[0].jsonBody(), (QJsonObject{{QStringLiteral("data"), payload}}));
        // Beyond the comparison of whole objects, this makes sure the large number was sent with
        // all its digits and not rounded to a double.
        QCOMPARE(requests[0].jsonBody().value("data").toObject().value("big").toInteger(), qint64(9007199254740993));
        QCOMPARE(requests[1].jsonBody(), (QJsonObject{{QStringLiteral("data"), QJsonValue::Null}}));
        // Ordinary calls use the token at hand and do not force a new one.
        QCOMPARE(signedIn->forcedRefreshes, 0);
    }

    void noAuthorizationWithoutSignedInUser_data()
    {
        QTest::addColumn<bool>("registerIdentity");
        // This row relies on cleanup having removed the identity of the test before. The other row
        // registers a client whose user id is empty.
        QTest::newRow("no identity client") << false;
        QTest::newRow("nobody signed in") << true;
    }

    void noAuthorizationWithoutSignedInUser()
    {
        QFETCH(bool, registerIdentity);
        if (registerIdentity)
            PlatformServices::setIdentity(std::make_unique<TestTokenIdentity>(QString()));
        // The call itself must succeed: a missing user drops the header, not the request.
        QVERIFY(call(QStringLiteral("getZdrModels")).value);
        QCOMPARE(m_cloud->server().requests().size(), 1);
        QVERIFY(m_cloud->server().requests().first().header("Authorization").isEmpty());
    }

    void tokenNeverFollowsARedirect()
    {
        // A second working server on another origin. Had the client followed the redirect, the
        // request would be recorded here along with its headers.
        fakecloud::FakeCloudServer elsewhere;
        auto elsewhereFunctions = std::make_shared<FunctionsService>(FakeCloudFixture::projectId(), nullptr,
                                                                     &FakeCloudFixture::uidForTestToken);
        elsewhere.mount(FunctionsService::defaultPrefix(), elsewhereFunctions);
        QVERIFY(elsewhere.listen());
        PlatformServices::setIdentity(std::make_unique<TestTokenIdentity>(QStringLiteral("u1")));

        const QByteArray target = elsewhere.origin().toUtf8() + "/functions/us-central1-orvane-dev/getZdrModels";
        // Both kinds are tried because HTTP clients commonly turn a POST into a GET on 301,
        // whereas 307 keeps the method and body.
        for (int status : {301, 307}) {
            m_functions->setReply(QStringLiteral("moved"), {status, QByteArray(), "text/plain", {{"Location", target}}, {}});
            const CallOutcome outcome = call(QStringLiteral("moved"));
            // The redirect is reported as a plain failure. Its body is empty, so the message ends
            // right after the colon and space.
            QCOMPARE(describe(outcome), QStringLiteral("internal HTTP %1: ").arg(status));
        }
        QVERIFY(elsewhere.requests().isEmpty());

        // Plain http goes nowhere but to this machine.
        const WindowsFirebaseFunctions insecure{QUrl(QStringLiteral("http://functions.example/us-central1-orvane-dev"))};
        const auto refused = awaitOutcome<FunctionsError>(insecure.httpsCallable(QString(), QStringLiteral("fn")).call());
        QVERIFY(refused.error);
        QCOMPARE(refused.error->code(), QStringLiteral("unavailable"));
    }

    // A failing reply's body may echo anything the service saw: the user's message keeps
    // its first 2 KiB, while what() and every console line give only code and status.
    void failedReplyBodyReachesNoLog()
    {
        const QByteArray marker = "BODY-MARKER-5e1f";
        FunctionsService::CannedReply reply;
        reply.status = 500;
        reply.contentType = "text/plain";
        // 16 bytes of marker and 3000 of filler make 3016, enough to be cut, with the marker at
        // the front where the cut leaves it. All of it is ASCII, so bytes and characters count
        // alike below.
        reply.body = marker + QByteArray(3000, 'x');
        m_functions->setReply(QStringLiteral("getZdrModels"), reply);
        setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(functionsUrl()));

        // Must exist before the calls, so that the lines they write are captured.
        LogCapture logs;
        // The loader absorbs the failure and reports 0, while the direct call below hands the
        // error over.
        QCOMPARE(awaitTask(PromptEngine::loadHonestZdrModelIds()), 0);
        const auto direct = awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("getZdrModels")));
        QVERIFY(direct.error);
        // Logs the exception text on purpose, so the marker search below also covers a caller that
        // prints what().
        qInfo("callable failed: %s", direct.error->what());

        QCOMPARE(QString::fromUtf8(direct.error->what()), QStringLiteral("[firebase_functions/internal] HTTP 500"));
        QCOMPARE(direct.error->httpStatus(), 500);
        const QString message = direct.error->message();
        QVERIFY(message.startsWith(QStringLiteral("HTTP 500: ") + QString::fromLatin1(marker)));
        QCOMPARE(message.size(), QStringLiteral("HTTP 500: ").size() + FunctionsError::kMaxBodyBytesShown);
        // The line logged above reads "internal] HTTP 500" and so does not match; exactly one
        // other line must give the code and status.
        QVERIFY(logs.lines().filter(QStringLiteral("internal: HTTP 500")).size() == 1);
        QVERIFY2(logs.lines().filter(QString::fromLatin1(marker)).isEmpty(), qPrintable(logs.lines().join('\n')));
    }

    void entryPointReachesBuiltInCallables()
    {
        // Nothing is registered yet, since cleanup clears the client. The call then ends in an
        // ordinary FunctionsError that callers can handle like any other.
        QCOMPARE(describe(awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("getZdrModels")))),
                 QStringLiteral("internal The cloud functions client is not set up"));

        setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(functionsUrl()));
        m_functions->setZdrModelIds({QStringLiteral("a/one"), QStringLiteral("b/two")});
        QCOMPARE(describe(awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("getZdrModels")))),
                 QStringLiteral(R"([{"modelIds":["a/one","b/two"]}])"));

        // resolveAccountType needs a signed-in user with a verified e-mail.
        QCOMPARE(describe(awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("resolveAccountType"), QJsonObject{}))),
                 QStringLiteral("unauthenticated Request had invalid authentication credentials."));
        // With a token the same call gets past authentication and stops at the next condition, so
        // the two errors show the token's effect.
        PlatformServices::setIdentity(std::make_unique<TestTokenIdentity>(QStringLiteral("u1")));
        QCOMPARE(describe(awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("resolveAccountType"), QJsonObject{}))),
                 QStringLiteral("failed-precondition The e-mail address is not verified."));
    }
};

// Runs on a QCoreApplication: the network calls need an event loop but no window or display.
QTEST_GUILESS_MAIN(TestCallableTransport)
#include "tst_callable_transport.moc"
