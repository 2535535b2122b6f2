/*
 * Drives the cloud function wrappers over HTTP against a fake cloud. init() places an identity, a
 * document client and a functions client in the global service slots, the two clients pointing at
 * the same FakeCloudFixture. The table tests mostly script one reply and check how a wrapper reads
 * refused or malformed answers; the longer tests leave the fake's own functions in charge and
 * follow a user or company through several calls. Results are read from the return value, from the
 * stored documents and from the session key in TsAppState, so the order of calls within a test
 * matters.
 */
#include "app_state.h"
#include "app_timings.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "backend/custom_cloud_functions/company_activation.h"
#include "document_rest_client.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "platform_services.h"
#include "await_outcome.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "test_environment.h"
#include "test_token_identity.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

// Lets QTest carry an optional text as a table column, so a row can tell "no answer" from an empty
// one.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace typed = fakecloud::typed;
using fakecloud::BillingState;
using fakecloud::FunctionsService;

namespace {

// The user signed in by init(); tests that need another caller switch with signIn().
const QString kSolo = QStringLiteral("solo-uid");
// Planted in replies as page text and as a session key, then searched for in the log lines.
const QString kSecretBody = QStringLiteral("secret-body-text");
// Has the prefix and the length the fake accepts; companyAdminRoad() spoils one of the two at a
// time.
const QString kGoodKey = QStringLiteral("rk-v1-0123456789abcdef0123");

// The type defaults to JSON, so a caller that passes an HTML body without a type sends it labelled
// as JSON.
FunctionsService::CannedReply reply(int status, const QByteArray &body, const QByteArray &type = "application/json")
{
    FunctionsService::CannedReply canned;
    canned.status = status;
    canned.body = body;
    canned.contentType = type;
    return canned;
}

// Wraps a refusal as {"error":{"status":...,"message":...}}, the form in which a callable function
// reports a failure.
QByteArray errorBody(const QString &status, const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                      QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("message"), message}}}})
        .toJson(QJsonDocument::Compact);
}

// Takes raw JSON text rather than a QJsonObject, so a test can put a list, a bare text or a
// wrongly typed field where a map is expected.
QByteArray resultBody(const QByteArray &resultJson)
{
    return "{\"result\":" + resultJson + "}";
}

} // namespace

class TestCloudFunctionWrappers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeCloudFixture> m_cloud;
    // Borrowed: PlatformServices owns the object after init(), so the pointer is good until
    // cleanup() resets m_env.
    TestTokenIdentity *m_identity = nullptr;

    // Reads the same documents that putUser() and seedCompany() write through documents(), so
    // seeding on one side shows on the other.
    BillingState &billing() { return *m_cloud->billing().state; }

    // Stores a whole user document with typed values. A solo user gets an empty company_id, not a
    // missing one.
    void putUser(const QString &uid, const QString &accountType, const QString &companyId, double balance)
    {
        m_cloud->documents().putDocument(QStringLiteral("users/") + uid,
                                         {{QStringLiteral("uid"), typed::string(uid)},
                                          {QStringLiteral("email"), typed::string(uid + QStringLiteral("@orvane.test"))},
                                          {QStringLiteral("account_type"), typed::string(accountType)},
                                          {QStringLiteral("company_id"), typed::string(companyId)},
                                          {QStringLiteral("balance"), typed::real(balance)}});
    }

    double balanceOf(const QString &uid)
    {
        return BillingState::number(billing().fieldsOf(QStringLiteral("users/") + uid), QStringLiteral("balance"));
    }

    // Changes the identity in place. The token lambda in init() looks up the current user each
    // time it runs, so the clients need not be rebuilt.
    void signIn(const QString &uid) { m_identity->setUid(uid); }

    // An admin, a member and their pending company; gives the company id.
    QString seedCompany(const QString &status)
    {
        // The link is written from both sides: the users carry company_id "co1" and the company
        // lists both uids. The status is the caller's choice, so the company can also be seeded as
        // active.
        putUser(QStringLiteral("admin"), QStringLiteral("corp_admin"), QStringLiteral("co1"), 0);
        putUser(QStringLiteral("member"), QStringLiteral("corp_member"), QStringLiteral("co1"), 0);
        m_cloud->documents().putDocument(
            QStringLiteral("companies/co1"),
            {{QStringLiteral("admin_uid"), typed::string(QStringLiteral("admin"))},
             {QStringLiteral("subscription_status"), typed::string(status)},
             {QStringLiteral("member_uids"), typed::stringList({QStringLiteral("admin"), QStringLiteral("member")})}});
        return QStringLiteral("co1");
    }

private slots:
    void init()
    {
        appTimings() = AppTimings();
        // Must come before the document client is built below, because the interval is passed to
        // its constructor as a value; a later change here would not alter that argument.
        appTimings().documentPollMs = 50;
        m_env = std::make_unique<TestEnvironment>();
        m_cloud = std::make_unique<FakeCloudFixture>();
        QVERIFY(m_cloud->isListening());
        auto identity = std::make_unique<TestTokenIdentity>(kSolo);
        // Taken before the move, which leaves the unique_ptr empty.
        m_identity = identity.get();
        PlatformServices::setIdentity(std::move(identity));
        PlatformServices::setDocuments(std::make_unique<DocumentRestClient>(
            m_cloud->documentsBaseUrl(), FakeCloudFixture::projectId(), []() -> QCoro::Task<QString> {
                // The lambda captures nothing and asks PlatformServices instead, since a
                // coroutine's captures live in the lambda object and not in its frame. With nobody
                // signed in the token is made for an empty uid.
                co_return FakeCloudFixture::testToken(
                    PlatformServices::identity().currentUser().value_or(IdentityUser{}).uid);
            },
            std::chrono::milliseconds(appTimings().accountCallTimeoutMs),
            std::chrono::milliseconds(appTimings().documentPollMs)));
        setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(m_cloud->functionsUrl()));
        // The app state is a singleton, so a session key left by the test before would otherwise
        // still be there.
        TsAppState::instance().resetToDefaultsForTesting();
        // Balance 0 and no company: the amounts in moneyRoad() are counted up from here.
        putUser(kSolo, QStringLiteral("orvane_solo"), QString(), 0);
    }

    void cleanup()
    {
        // Drops this slot's hold on the functions client before the server it points at goes away.
        setCloudFunctions(nullptr);
        m_cloud.reset();
        m_env.reset(); // resets the platform services
        appTimings() = AppTimings();
    }

    // The wrapper answers with a text: empty means saved, anything else is shown to the user. A
    // server message is used when it has content after trimming; otherwise the fixed sentence
    // takes its place.
    void keyWrapperOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("expected");
        const QByteArray json = "application/json";
        const QString fixed = QStringLiteral("Could not save the key. Please try again.");
        QTest::newRow("saved") << 200 << resultBody("{\"ok\":true}") << json << QString();
        QTest::newRow("padded message") << 400 << errorBody(QStringLiteral("FAILED_PRECONDITION"), QStringLiteral("  Not now.  "))
                                        << json << QStringLiteral("Not now.");
        QTest::newRow("blank message") << 400 << errorBody(QStringLiteral("FAILED_PRECONDITION"), QStringLiteral("   "))
                                       << json << fixed;
        QTest::newRow("result not a map") << 200 << resultBody("[true]") << json << fixed;
        // "true" as text is not the boolean true, so it does not count as saved.
        QTest::newRow("ok as text") << 200 << resultBody("{\"ok\":\"true\"}") << json << fixed;
        // An error page is not a message, so its text must reach neither the user nor the log.
        QTest::newRow("500 with a page") << 500 << ("<html>" + kSecretBody.toUtf8() + "</html>") << QByteArray("text/html")
                                         << fixed;
    }

    void keyWrapperOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);
        m_cloud->functions().setReply(QStringLiteral("setCompanyProvisioningKey"), reply(status, body, contentType));
        // Saving is followed by fetching a session key; this gives that second call a recognisable
        // answer.
        m_cloud->functions().setResult(QStringLiteral("getDecryptedSessionKey"), QJsonObject{{QStringLiteral("apiKey"), kSecretBody}});
        // A known old value shows the difference between a key that was refilled and one that was
        // left alone.
        TsAppState::instance().sessionKey = QStringLiteral("old-session-key");

        LogCapture log;
        // The key goes in padded with blanks, and the request checked below must carry it trimmed.
        QCOMPARE(awaitTask(callSetCompanyProvisioningKey(QStringLiteral("  ") + kGoodKey + QStringLiteral(" "))), expected);
        const QJsonObject sent = m_cloud->server().requestsTo("/setCompanyProvisioningKey").last().jsonBody();
        QCOMPARE(sent.value(QStringLiteral("data")).toObject().value(QStringLiteral("key")).toString(), kGoodKey);
        // A refilled key lives only in the session.
        QCOMPARE(TsAppState::instance().sessionKey, expected.isEmpty() ? kSecretBody : QStringLiteral("old-session-key"));
        // None of the fetched session key, the management key and the user's token may appear in a
        // log line, whichever row is running.
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(kSecretBody) && !line.contains(kGoodKey), qPrintable(line));
            QVERIFY(!line.contains(FakeCloudFixture::testToken(kSolo)));
        }
    }

    void blankKeySendsNothing()
    {
        // A key of blanks is empty once trimmed, so the user is answered locally and no request
        // leaves.
        QCOMPARE(awaitTask(callSetCompanyProvisioningKey(QStringLiteral("   "))), QStringLiteral("Enter a Management key first."));
        QVERIFY(m_cloud->server().requestsTo("/setCompanyProvisioningKey").isEmpty());
    }

    // Each bad answer ends as no value for the caller; the log line is what tells the cases apart.
    void textWrappersGiveNothingOnAnyMalformedResult_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("status") << 200 << resultBody("{\"status\":\"scheduled\"}") << std::optional(QStringLiteral("scheduled"))
                                << QString();
        // A missing field is a legal answer: no value and no log line, unlike a field of the wrong
        // type in the next row.
        QTest::newRow("absent") << 200 << resultBody("{}") << std::optional<QString>() << QString();
        QTest::newRow("number") << 200 << resultBody("{\"status\":3}") << std::optional<QString>()
                                << QStringLiteral("Error calling changeCorporatePlan: \"status\" is not a text");
        QTest::newRow("not a map") << 200 << resultBody("\"scheduled\"") << std::optional<QString>()
                                   << QStringLiteral("Error calling changeCorporatePlan: the result is not a map");
        // The log names the error code and the HTTP status but not the page, which holds the
        // planted text.
        QTest::newRow("500 page") << 500 << ("<p>" + kSecretBody.toUtf8() + "</p>") << std::optional<QString>()
                                  << QStringLiteral("Error calling changeCorporatePlan: internal: HTTP 500");
    }

    void textWrappersGiveNothingOnAnyMalformedResult()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QString, logLine);
        m_cloud->functions().setReply(QStringLiteral("changeCorporatePlan"), reply(status, body));
        LogCapture log;
        QCOMPARE(awaitTask(callChangeCorporatePlan(QStringLiteral("co1"), QStringLiteral("team_two"), true)), expected);
        // value(0) gives an empty string when nothing was logged, so rows with an empty logLine
        // expect silence.
        QCOMPARE(log.lines().value(0), logLine);
        const QJsonObject sent = m_cloud->server().requestsTo("/changeCorporatePlan").last().jsonBody();
        // Compares the whole object, so an extra or renamed argument fails as well as a wrong
        // value.
        QCOMPARE(sent.value(QStringLiteral("data")).toObject(),
                 (QJsonObject{{QStringLiteral("companyId"), QStringLiteral("co1")},
                              {QStringLiteral("newPlan"), QStringLiteral("team_two")},
                              {QStringLiteral("isAnnual"), true}}));
    }

    void starterCreditLabels_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("label");
        // Whole amounts are shown without decimals, others with two: 5 gives "US$5" and 2.5 gives
        // "US$2.50".
        QTest::newRow("whole") << QByteArray("{\"granted\":true,\"amount\":5,\"reason\":\"granted\"}") << true
                               << QStringLiteral("US$5 starter credit applied");
        QTest::newRow("half") << QByteArray("{\"granted\":true,\"amount\":2.5}") << true
                              << QStringLiteral("US$2.50 starter credit applied");
        QTest::newRow("granted absent") << QByteArray("{\"amount\":5}") << false << QString();
        // The flag has to be a JSON boolean. A text "true" grants nothing and leaves the label
        // empty, although an amount is present.
        QTest::newRow("granted as text") << QByteArray("{\"granted\":\"true\",\"amount\":5}") << false << QString();
    }

    void starterCreditLabels()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, granted);
        QFETCH(QString, label);
        m_cloud->functions().setReply(QStringLiteral("claimStarterCredit"), reply(200, resultBody(result)));
        const QJsonObject outcome = awaitTask(callClaimStarterCredit());
        QCOMPARE(outcome.value(QStringLiteral("granted")).toBool(), granted);
        QCOMPARE(outcome.value(QStringLiteral("label")).toString(), label);
        // "No payload" goes as null.
        QCOMPARE(m_cloud->server().requestsTo("/claimStarterCredit").last().jsonBody().value(QStringLiteral("data")),
                 QJsonValue(QJsonValue::Null));
    }

    // The wrapper returns "deleted" on success, a sentence on refusal and no value when the server
    // answers ok false. Success and refusal share one text channel, so a refusal must not be able
    // to look like success.
    void deletionNeverReadsAsSuccessByAccident_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("expected");
        const auto fixed = std::optional(QStringLiteral("Could not delete the account. Please try again."));
        QTest::newRow("ok false") << 200 << resultBody("{\"ok\":false}") << std::optional<QString>();
        QTest::newRow("no message") << 400 << QByteArray("{\"error\":{\"status\":\"FAILED_PRECONDITION\",\"message\":\"\"}}")
                                    << fixed;
        // A server message that reads exactly "deleted" would pass for success, so the fixed
        // sentence replaces it.
        QTest::newRow("message reads deleted") << 400 << errorBody(QStringLiteral("FAILED_PRECONDITION"), QStringLiteral("deleted"))
                                               << fixed;
        // The blanks stay, whereas the key wrapper above trims its message.
        QTest::newRow("message kept as given") << 400 << errorBody(QStringLiteral("FAILED_PRECONDITION"), QStringLiteral(" Balance left "))
                                               << std::optional(QStringLiteral(" Balance left "));
        QTest::newRow("not a map") << 200 << resultBody("true") << fixed;
    }

    void deletionNeverReadsAsSuccessByAccident()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, expected);
        m_cloud->functions().setReply(QStringLiteral("deleteMyAccount"), reply(status, body));
        QCOMPARE(awaitTask(callDeleteMyAccount(false)), expected);
    }

    // Follows one user's balance with no canned replies: 5 from the starter credit, 40 from a
    // checkout, 2.5 spent, 42.5 left. Each step needs the one before it.
    void moneyRoad()
    {
        // Starter credit once.
        QCOMPARE(awaitTask(callClaimStarterCredit()).value(QStringLiteral("granted")).toBool(), true);
        const QJsonObject again = awaitTask(callClaimStarterCredit());
        QCOMPARE(again.value(QStringLiteral("granted")).toBool(), false);
        QCOMPARE(again.value(QStringLiteral("reason")).toString(), QStringLiteral("already_granted"));

        // Below the minimum, then a checkout paid through its page.
        LogCapture log;
        // 19.5 is refused for its amount: the caller gets no value, and the reason is found in the
        // log.
        QCOMPARE(awaitTask(callCreateCreditCheckoutSession(19.5)), std::optional<QString>());
        QCOMPARE(log.lines().last(), QStringLiteral("Error calling createCreditCheckoutSession: invalid-argument"));
        const std::optional<QString> url = awaitTask(callCreateCreditCheckoutSession(40.0));
        // The optional is tested before it is dereferenced, so a missing address fails the check
        // instead of being read.
        QVERIFY(url && url->startsWith(m_cloud->server().origin() + QStringLiteral("/checkout/")));
        QVERIFY(billing().completeCheckout(billing().lastCheckoutId()));
        // Completing the same checkout again must be turned down, or the 40 would be credited
        // twice and the sum below would not hold.
        QVERIFY(!billing().completeCheckout(billing().lastCheckoutId())); // paid once

        // A minted key is charged for what the demo models answered on it.
        QVERIFY(awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("mintProvisionedKey"),
                                                               QJsonObject{{QStringLiteral("creditAmount"), 45}}))
                    .value);
        // The 45 minted above is the starter 5 plus the paid 40. The key is fetched here because
        // the charge has to name the key it was spent on.
        const QJsonValue session = awaitTask(callCloudFunction(QStringLiteral("getDecryptedSessionKey"), QJsonObject()));
        billing().charge(session.toObject().value(QStringLiteral("apiKey")).toString(), 2.5);
        // Its return value is ignored; the call is made so that the spending on the key reaches
        // the stored balance, which is read next.
        awaitTask(callRefreshMyBalance());
        QCOMPARE(balanceOf(kSolo), 5.0 + 40.0 - 2.5);

        // Deletion is refused while a balance remains, then forfeited.
        QCOMPARE(awaitTask(callDeleteMyAccount(false)).value_or(QString()).contains(QStringLiteral("42.50")), true);
        QVERIFY(m_cloud->documents().document(QStringLiteral("users/") + kSolo));
        // The same call with true gives up the remaining balance, and the user document goes with
        // the account.
        QCOMPARE(awaitTask(callDeleteMyAccount(true)), std::optional(QStringLiteral("deleted")));
        QVERIFY(!m_cloud->documents().document(QStringLiteral("users/") + kSolo));
    }

    // Takes a company from a refused member through saving a key, revoking a seat and cancelling
    // to clearing the key. The session key must follow both the saving and the clearing.
    void companyAdminRoad()
    {
        const QString company = seedCompany(QStringLiteral("active"));
        signIn(QStringLiteral("member"));
        QCOMPARE(awaitTask(callSetCompanyProvisioningKey(kGoodKey)), QStringLiteral("Only the company's admin can do this."));

        signIn(QStringLiteral("admin"));
        // Each bad key breaks one rule: the first has the right prefix but is too short, the
        // second has the right length but the wrong prefix.
        for (const QString &badKey : {QStringLiteral("rk-v1-short"), QStringLiteral("xk-v1-0123456789abcdef0123")})
            QCOMPARE(awaitTask(callSetCompanyProvisioningKey(badKey)), QStringLiteral("That is not a valid Management key."));
        QCOMPARE(awaitTask(callSetCompanyProvisioningKey(kGoodKey)), QString());
        // Filled by the successful save just above; no canned session key is set in this test.
        const QString sessionKey = TsAppState::instance().sessionKey;
        QVERIFY(sessionKey.startsWith(QStringLiteral("rk-v1-")));
        // Both keys share the prefix checked above, so they have to be compared as well.
        QVERIFY(sessionKey != kGoodKey); // the management key is not handed out
        // Searches the whole company document as text, so the key would be found under whatever
        // field name it was stored.
        QVERIFY(!QJsonDocument(billing().fieldsOf(QStringLiteral("companies/co1"))).toJson().contains(kGoodKey.toUtf8()));

        // The admin cannot be revoked, not even by their own call; the member can, which leaves
        // one uid in the list.
        QCOMPARE(awaitTask(callRevokeMember(company, QStringLiteral("admin"))), std::optional<QString>());
        QCOMPARE(awaitTask(callRevokeMember(company, QStringLiteral("member"))), std::optional(QStringLiteral("member_revoked")));
        QCOMPARE(BillingState::texts(billing().fieldsOf(QStringLiteral("companies/co1")), QStringLiteral("member_uids")),
                 QStringList{QStringLiteral("admin")});
        // A plan name the fake does not accept comes back as no value rather than as a status.
        QCOMPARE(awaitTask(callChangeCorporatePlan(company, QStringLiteral("gold"), false)), std::optional<QString>());
        QCOMPARE(awaitTask(callCancelCorporateSubscription(company)), std::optional(QStringLiteral("cancel_scheduled")));

        QCOMPARE(awaitTask(callClearCompanyProvisioningKey()), QString());
        // Clearing the company's key must also empty the copy held in the session.
        QCOMPARE(TsAppState::instance().sessionKey, QString());
    }

    // An admin stays until the company's subscription has ended; whoever leaves gives
    // back their seat.
    void deletionWaitsForTheCompanyToEnd_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("cancelInDays"); // 0: no cancellation scheduled
        QTest::addColumn<QString>("refusal");  // how the refusal begins; empty: deleted
        const QString running = QStringLiteral("Cancel your company's subscription");
        const QString later = QStringLiteral("Your company's subscription runs until");
        QTest::newRow("member of a running company") << "member" << "active" << 0 << "";
        QTest::newRow("admin, running") << "admin" << "active" << 0 << running;
        QTest::newRow("admin, cancelled for later") << "admin" << "active" << 30 << later;
        // The stored status still reads "active"; the cancellation date, one day in the past, is
        // what allows the deletion.
        QTest::newRow("admin, cancellation passed") << "admin" << "active" << -1 << "";
        // A company whose payment is pending does not hold its admin back.
        QTest::newRow("admin, never paid") << "admin" << "pending_payment" << 0 << "";
    }
    void deletionWaitsForTheCompanyToEnd()
    {
        QFETCH(QString, caller);
        QFETCH(QString, status);
        QFETCH(int, cancelInDays);
        QFETCH(QString, refusal);
        seedCompany(status);
        const QString companyPath = QStringLiteral("companies/co1");
        // With 0 the field is left out altogether, so the document carries no cancellation date at
        // all.
        if (cancelInDays != 0)
            m_cloud->documents().mergeFields(
                companyPath, {{QStringLiteral("cancel_effective_at"),
                               typed::string(QDateTime::currentDateTimeUtc().addDays(cancelInDays).toString(Qt::ISODate))}});
        signIn(caller);
        const QString answer = awaitTask(callDeleteMyAccount(false)).value_or(QString());
        // Read after the call, since the deletion itself changes the member list and the seat
        // count.
        const QJsonObject company = billing().fieldsOf(companyPath);
        const QStringList members = BillingState::texts(company, QStringLiteral("member_uids"));
        if (refusal.isEmpty()) {
            QCOMPARE(answer, QStringLiteral("deleted"));
            QVERIFY(!m_cloud->documents().document(QStringLiteral("users/") + caller));
            QVERIFY(!members.contains(caller));
            // seedCompany() writes no seat count, so the number compared here was stored by the
            // deletion: two members less the caller make 1.
            QCOMPARE(BillingState::number(company, QStringLiteral("active_seats_count")), double(members.size()));
        } else {
            QVERIFY2(answer.startsWith(refusal), qPrintable(answer));
            QVERIFY(m_cloud->documents().document(QStringLiteral("users/") + caller));
            // A refused deletion must leave both members in place, not just the user document.
            QCOMPARE(members.size(), 2);
        }
    }

    // Checks the wait in three situations: no company id, a company that stays unpaid until the
    // time runs out, and one that is paid while the wait is running.
    void activationFollowsTheCompanyDocument()
    {
        QCOMPARE(awaitTask(waitForCompanyActivation(QString())), false);
        const QString company = seedCompany(QStringLiteral("pending_payment"));
        signIn(QStringLiteral("admin"));
        // Opening a checkout does not activate the company by itself, which the wait after it
        // confirms.
        QVERIFY(awaitTask(callCreateCorporateCheckout(company, QStringLiteral("team_two"), true)));

        // Short enough to run out quickly, yet several times the 50 ms poll interval from init(),
        // so there is room for repeated looks at the document.
        appTimings().companyActivationMs = 300;
        QCOMPARE(awaitTask(waitForCompanyActivation(company)), false);

        // A generous ceiling for a slow machine; a successful wait ends once the payment is seen
        // and does not use it up.
        appTimings().companyActivationMs = 10000;
        const QString checkout = billing().lastCheckoutId();
        // Armed before the wait starts and fired from the event loop that runs while awaitTask
        // blocks, so the payment arrives in the middle of the wait.
        QTimer::singleShot(200, [this, checkout] { billing().completeCheckout(checkout); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(awaitTask(waitForCompanyActivation(company)), true);
        // Guards against a wait that reports true before the payment has been made.
        QVERIFY(clock.elapsed() >= 200);
        // The seed has no max_seats, so the 10 comes from the paid checkout for "team_two".
        QCOMPARE(BillingState::number(billing().fieldsOf(QStringLiteral("companies/co1")), QStringLiteral("max_seats")), 10.0);
    }
};

QTEST_GUILESS_MAIN(TestCloudFunctionWrappers)
#include "tst_cloud_function_wrappers.moc"
