/*
 * Tests the identity client against a fake account service and a fake token service on a local
 * server, over real HTTP. For each test init() builds the store, the server, the services and the
 * client; a test then drives the client and compares its result codes, its signals, the stored
 * session and what the server saw. Tests for faults mount a scripted service under another prefix
 * and point a client of their own at it. Session restoring is tested with a second client on the
 * same secret store. After each test cleanup() searches the captured log for passwords and tokens,
 * so every test also checks the logging.
 */
#include "await_outcome.h"
#include "fake_secret_store.h"
#include "identity_outcome.h"
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/identity_service.h"
#include "http_call.h"
#include "identity_rest_client.h"
#include "log_capture.h"
#include "test_environment.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>


using fakecloud::IdentityService;

namespace {

// Replies as the test says, for faults the real service would not produce on demand.
class ScriptedService final : public fakecloud::FakeService
{
public:
    // Set before the service gets a request, since calling an empty std::function throws. Some
    // scripts capture locals of the test by reference, which holds because the test awaits the
    // reply before it returns.
    std::function<fakecloud::ReplyScript(const fakecloud::HttpRequest &)> reply;
    fakecloud::ReplyScript handle(const fakecloud::HttpRequest &request, const QByteArray &) override
    {
        return reply(request);
    }
};

const QString kApiKey = QStringLiteral("test-key");
const QString kProject = QStringLiteral("proj-1");
const QString kPassword = QStringLiteral("correct horse battery");

} // namespace

class TestIdentityClient : public QObject
{
    Q_OBJECT

private slots:
    // One capture serves the whole run; init() empties it, so the log counts in a test cover that
    // test only.
    void initTestCase() { m_log = std::make_unique<LogCapture>(); }
    void cleanupTestCase() { m_log.reset(); }

    // The order matters: makeClient() takes the default addresses from the server's origin and
    // hands the client a pointer to the secret store, so both must exist, and the server must
    // listen, before it runs.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_log->clear();
        m_secrets = std::make_unique<FakeSecretStore>();
        m_server = std::make_unique<fakecloud::FakeCloudServer>();
        m_identity = std::make_shared<IdentityService>(kApiKey);
        m_identity->setMailer({});
        m_server->mount(IdentityService::defaultPrefix(), m_identity);
        // The token service is built on the same account service, so revoking, disabling or
        // deleting an account there also decides how a token refresh is answered.
        m_server->mount(fakecloud::TokenService::defaultPrefix(), std::make_shared<fakecloud::TokenService>(m_identity));
        QVERIFY(m_server->listen());
        m_client = makeClient();
    }

    // Secrets are collected first, because they are read from the server's recorded requests,
    // which go with the server. The client is destroyed before the store it points to.
    void cleanup()
    {
        // Nothing the client or the store printed may hold a password or a token.
        const QStringList secrets = secretsSeen();
        for (const QString &line : m_log->lines())
            for (const QString &secret : secrets)
                QVERIFY2(!line.contains(secret), qPrintable(QStringLiteral("log line holds a secret: ") + line));
        m_client.reset();
        m_server.reset();
        m_identity.reset();
        m_secrets.reset();
        m_env.reset();
    }

    void signUpThenSignIn()
    {
        // Spies are attached before the call, or signals sent during it would be lost.
        QSignalSpy authSpy(m_client.get(), &IdentityClient::authStateChanged);
        QSignalSpy tokenSpy(m_client.get(), &IdentityClient::idTokenChanged);
        // settle() waits for the task and gives either a value or an error code with its message,
        // so a failure can be compared instead of thrown.
        const auto created = settle(m_client->createUserWithEmailAndPassword(QStringLiteral("new@orvane.test"), kPassword));
        QVERIFY2(created.value, qPrintable(created.code));
        QVERIFY(!created.value->uid.isEmpty());
        QCOMPARE(created.value->email, QStringLiteral("new@orvane.test"));
        QCOMPARE(created.value->emailVerified, false);
        QCOMPARE(created.value->providerEmails, QStringList{QStringLiteral("new@orvane.test")});
        QCOMPARE(authSpy.size(), 1);
        // The signal carries an optional user: filled after a sign-in, empty after a sign-out.
        QCOMPARE(authSpy.at(0).at(0).value<std::optional<IdentityUser>>()->uid, created.value->uid);
        QCOMPARE(tokenSpy.size(), 1);
        QCOMPARE(m_client->currentUser()->uid, created.value->uid);
        QVERIFY(m_identity->checkPassword(QStringLiteral("new@orvane.test"), kPassword));

        // Every call carries the project's key.
        for (const auto &request : m_server->requests())
            QCOMPARE(QUrlQuery(QUrl(QString::fromLatin1(request.target)).query()).queryItemValue(QStringLiteral("key")),
                     kApiKey);

        // The address differs only in case and must still count as taken.
        const auto again = settle(m_client->createUserWithEmailAndPassword(QStringLiteral("NEW@orvane.test"), kPassword));
        QCOMPARE(again.code, QStringLiteral("email-already-in-use"));

        m_client->signOut();
        const auto signedIn = settle(m_client->signInWithEmailAndPassword(QStringLiteral("new@orvane.test"), kPassword));
        QVERIFY2(signedIn.value, qPrintable(signedIn.code));
        QCOMPARE(signedIn.value->uid, created.value->uid);
        // The token is resolved by the service itself, which proves it is a working token of this
        // account and not just some text.
        QCOMPARE(m_identity->uidForIdToken(awaitTask(m_client->idToken(false))), created.value->uid);
    }

    // The column "create" picks sign-up instead of sign-in, and "protection" switches the
    // service's e-mail enumeration protection. In either mode a wrong password and an unknown
    // address must give the same code, so the caller cannot tell which addresses have accounts;
    // the code itself differs between the modes.
    void signInRefused_data()
    {
        QTest::addColumn<bool>("protection");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        const QString known = QStringLiteral("known@orvane.test");
        QTest::newRow("wrong password") << true << false << known << "wrong-pass" << "INVALID_LOGIN_CREDENTIALS";
        QTest::newRow("unknown e-mail") << true << false << "nobody@orvane.test" << kPassword
                                        << "INVALID_LOGIN_CREDENTIALS";
        QTest::newRow("wrong password, unprotected") << false << false << known << "wrong-pass" << "invalid-credential";
        QTest::newRow("unknown e-mail, unprotected") << false << false << "nobody@orvane.test" << kPassword
                                                     << "invalid-credential";
        // Without the blanks this is the right password, so a client that trimmed its input would
        // sign in and fail the row.
        QTest::newRow("password with blanks is sent as typed") << true << false << known << " " + kPassword + " "
                                                               << "INVALID_LOGIN_CREDENTIALS";
        QTest::newRow("disabled account") << true << false << "disabled@orvane.test" << kPassword << "user-disabled";
        QTest::newRow("bad e-mail") << true << false << "not-an-address" << kPassword << "invalid-email";
        QTest::newRow("weak password") << true << true << "fresh@orvane.test" << "12345" << "weak-password";
        QTest::newRow("no password") << true << true << "fresh@orvane.test" << "" << "missing-password";
    }
    void signInRefused()
    {
        QFETCH(bool, protection);
        QFETCH(bool, create);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        // The settings and accounts are in place before the call. The disabled account has the
        // correct password, so its flag alone can cause the refusal.
        m_identity->setEnumerationProtection(protection);
        m_identity->addAccount(QStringLiteral("known@orvane.test"), kPassword);
        m_identity->addAccount(QStringLiteral("disabled@orvane.test"), kPassword);
        m_identity->setDisabled(QStringLiteral("disabled@orvane.test"), true);
        QSignalSpy authSpy(m_client.get(), &IdentityClient::authStateChanged);

        const auto result = create ? settle(m_client->createUserWithEmailAndPassword(email, password))
                                   : settle(m_client->signInWithEmailAndPassword(email, password));
        QCOMPARE(result.code, code);
        QVERIFY(!result.message.isEmpty());
        // Every string contains the empty string, so the row without a password looks for a
        // character that no message should hold; otherwise the check would fail for any message.
        QVERIFY(!result.message.contains(password.isEmpty() ? QStringLiteral("\x01") : password));
        // A refused attempt leaves no trace: no signal, no user and no stored session.
        QCOMPARE(authSpy.size(), 0);
        QVERIFY(!m_client->currentUser());
        QVERIFY(!m_secrets->contains(IdentityRestClient::sessionKey(kProject)));
    }

    // Replies the fake account service does not give by itself: throttling, unknown
    // codes, broken bodies, redirects and silence.
    void serviceFaults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("messagePart");
        const QByteArray json = "application/json";
        // The expected words are not in the service's text, so the message must be the client's
        // own wording for this code.
        QTest::newRow("throttled") << 400 << json
                                   << QByteArray(R"({"error":{"code":400,"message":"TOO_MANY_ATTEMPTS_TRY_LATER : )"
                                                 R"(Access to this account has been temporarily disabled."}})")
                                   << "too-many-requests" << "Try again later";
        // For a code the client has no wording for, the part before the colon is turned into its
        // own style, PROJECT_SUSPENDED to project-suspended, and the text after the colon is kept
        // as the message.
        QTest::newRow("unknown code keeps its detail")
            << 400 << json << QByteArray(R"({"error":{"code":400,"message":"PROJECT_SUSPENDED : The project is on hold"}})")
            << "project-suspended" << "The project is on hold";
        QTest::newRow("server error page") << 500 << QByteArray("text/html") << QByteArray("<h1>oops</h1>")
                                           << "internal-error" << "HTTP 500";
        // Status 200 is not enough: the JSON here is cut off, and in the next row it is valid but
        // has no tokens. Both must fail without a signed-in user.
        QTest::newRow("reply not JSON") << 200 << json << QByteArray("{\"idToken\":") << "internal-error" << "could not be read";
        QTest::newRow("reply without tokens") << 200 << json << QByteArray("{\"localId\":\"u\"}") << "internal-error"
                                              << "could not be read";
    }
    void serviceFaults()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, messagePart);
        auto scripted = std::make_shared<ScriptedService>();
        scripted->reply = [&](const fakecloud::HttpRequest &) { return fakecloud::ReplyScript::full(status, contentType, body); };
        m_server->mount("/scripted", scripted);
        // Only this client talks to the scripted service; m_client keeps the real fake.
        auto client = makeClient(QUrl(m_server->origin() + QStringLiteral("/scripted")));

        const auto result = settle(client->signInWithEmailAndPassword(QStringLiteral("a@orvane.test"), kPassword));
        QCOMPARE(result.code, code);
        QVERIFY2(result.message.contains(messagePart), qPrintable(result.message));
        QVERIFY(!client->currentUser());
    }

    // A redirect is a failure: the credentials never reach the other host.
    void redirectNotFollowed()
    {
        // A complete second account service, so a followed redirect would find a working endpoint
        // and show up in its request list.
        fakecloud::FakeCloudServer elsewhere;
        auto other = std::make_shared<IdentityService>(kApiKey);
        elsewhere.mount(IdentityService::defaultPrefix(), other);
        QVERIFY(elsewhere.listen());
        auto scripted = std::make_shared<ScriptedService>();
        scripted->reply = [&](const fakecloud::HttpRequest &request) {
            fakecloud::ReplyScript script;
            // "/scripted" has nine characters, so mid(9) drops the prefix: /scripted/v1/x becomes
            // /identity/v1/x on the other server.
            const QByteArray location = elsewhere.origin().toLatin1() + "/identity" + request.target.mid(9);
            // 307 tells a client to repeat the same method and body, so following it would send
            // the password along.
            return script.head(307, {{"Location", location}, {"Content-Length", "0"}});
        };
        m_server->mount("/scripted", scripted);
        auto client = makeClient(QUrl(m_server->origin() + QStringLiteral("/scripted")));

        const auto result = settle(client->signInWithEmailAndPassword(QStringLiteral("a@orvane.test"), kPassword));
        QCOMPARE(result.code, QStringLiteral("internal-error"));
        QVERIFY(result.message.contains(QStringLiteral("HTTP 307")));
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    void networkFailures()
    {
        // Silence past the time-out.
        auto scripted = std::make_shared<ScriptedService>();
        scripted->reply = [](const fakecloud::HttpRequest &) {
            fakecloud::ReplyScript script;
            return script.wait(5000).close();
        };
        m_server->mount("/silent", scripted);
        // The client gives up after 150 ms, long before the scripted 5 s pause ends.
        auto silent = makeClient(QUrl(m_server->origin() + QStringLiteral("/silent")), {}, std::chrono::milliseconds(150));
        QCOMPARE(settle(silent->signInWithEmailAndPassword(QStringLiteral("a@orvane.test"), kPassword)).code,
                 QStringLiteral("network-request-failed"));

        // Nobody listening.
        const QString origin = m_server->origin();
        // The origin was copied first, since it cannot be asked for once the server is gone. Its
        // port now has no listener.
        m_server.reset();
        // The address is passed explicitly because makeClient() would otherwise go to m_server,
        // which is null here.
        auto unreachable = makeClient(QUrl(origin + QStringLiteral("/identity")));
        QCOMPARE(settle(unreachable->sendPasswordResetEmail(QStringLiteral("a@orvane.test"))).code,
                 QStringLiteral("network-request-failed"));
    }

    // Plain http goes only to this machine; elsewhere the client sends nothing.
    void refusesPlainHttpElsewhere_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("remote name") << "http://identity.example.com/identity";
        // An address in a private network is still another machine and gets the same refusal as a
        // public name.
        QTest::newRow("private address") << "http://10.1.2.3:8765/identity";
        // The host is this machine, so only the scheme can be the reason.
        QTest::newRow("other scheme") << "ftp://127.0.0.1/identity";
    }
    void refusesPlainHttpElsewhere()
    {
        QFETCH(QString, base);
        auto client = makeClient(QUrl(base));
        const auto result = settle(client->signInWithEmailAndPassword(QStringLiteral("a@orvane.test"), kPassword));
        QCOMPARE(result.code, QStringLiteral("invalid-service-url"));
    }

    void idTokenRefresh()
    {
        const QString uid = signIn();
        QSignalSpy tokenSpy(m_client.get(), &IdentityClient::idTokenChanged);
        const QString first = awaitTask(m_client->idToken(false));
        // A token that is still good is given out again: same text, no call to the token service,
        // no signal.
        QCOMPARE(awaitTask(m_client->idToken(false)), first);
        QCOMPARE(m_identity->calls(QStringLiteral("token")), 0);
        QCOMPARE(tokenSpy.size(), 0);

        // true forces a refresh although the current token has not run out. It must bring a
        // different token for the same user, and announce it once.
        const QString forced = awaitTask(m_client->idToken(true));
        QVERIFY(forced != first);
        QCOMPARE(m_identity->calls(QStringLiteral("token")), 1);
        QCOMPARE(tokenSpy.size(), 1);
        QCOMPARE(m_identity->uidForIdToken(forced), uid);
        const auto *request = lastRequestTo("/v1/token");
        QVERIFY(request);
        QCOMPARE(request->header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

        // A token the service expired early is refreshed and the call tried once more.
        m_identity->expireIdTokens();
        const auto reloaded = settle(m_client->reloadCurrentUser());
        QVERIFY2(reloaded.value, qPrintable(reloaded.code));
        QCOMPARE(m_identity->calls(QStringLiteral("token")), 2);
    }

    void idTokenNearExpiryIsRefreshed()
    {
        // One second less than the margin, so a token is due for refresh from the moment it is
        // issued. It is set before signIn() so that the first token has this lifetime;
        // idToken(false) must then refresh once without being forced.
        m_identity->setIdTokenLifetimeSeconds(int(IdentityRestClient::kRefreshMargin.count()) - 1);
        signIn();
        const QString first = awaitTask(m_client->idToken(false));
        QCOMPARE(m_identity->calls(QStringLiteral("token")), 1);
        QVERIFY(!first.isEmpty());
    }

    // Whatever the token service answers instead of a token signs the user out, with one line.
    void refusedRefreshEndsSession_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("code");
        QTest::newRow("revoked") << "revoked" << "invalid-user-token";
        QTest::newRow("deleted account") << "deleted" << "invalid-user-token";
        QTest::newRow("disabled account") << "disabled" << "user-disabled";
        // Token requests go to the account service's prefix, where the path does not exist and the
        // answer is 404. That also ends the session.
        QTest::newRow("refresh sent to the account address") << "misrouted" << "not-found";
    }
    void refusedRefreshEndsSession()
    {
        QFETCH(QString, situation);
        QFETCH(QString, code);
        // Replaced before the sign-in and before the spy is attached, because the spy watches this
        // one client object. The empty first argument keeps the usual account address.
        if (situation == QLatin1String("misrouted"))
            m_client = makeClient({}, QUrl(m_server->origin() + QStringLiteral("/identity")));
        signIn();
        // Attached after the sign-in, so the single signal counted below is the sign-out.
        QSignalSpy authSpy(m_client.get(), &IdentityClient::authStateChanged);
        if (situation == QLatin1String("revoked"))
            m_identity->revokeRefreshTokens();
        else if (situation == QLatin1String("deleted"))
            m_identity->deleteAccount(QStringLiteral("user@orvane.test"));
        else if (situation == QLatin1String("disabled"))
            m_identity->setDisabled(QStringLiteral("user@orvane.test"), true);
        // The forced refresh makes the client ask the token service now, while its ID token has
        // not yet expired.
        QCOMPARE(settle(m_client->idToken(true)).code, code);
        QVERIFY(!m_client->currentUser());
        QCOMPARE(authSpy.size(), 1);
        // Polled, because the entry may be removed from the store after the call has already
        // returned.
        QTRY_VERIFY(!m_secrets->contains(IdentityRestClient::sessionKey(kProject)));
        QCOMPARE(m_log->lines().filter(QStringLiteral("signed out")).size(), 1);
        QCOMPARE(settle(m_client->reloadCurrentUser()).code, QStringLiteral("no-current-user"));
    }

    // The fake answers as the real services do: the field set of a sign-in, a call
    // without key, and the token refresh only under the token service's prefix.
    void fakeAnswersAsTheRealService()
    {
        m_identity->addAccount(QStringLiteral("shape@orvane.test"), kPassword);
        const QString origin = m_server->origin();
        const QByteArray signIn = QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("shape@orvane.test")},
                                                            {QStringLiteral("password"), kPassword},
                                                            {QStringLiteral("returnSecureToken"), true}})
                                      .toJson();
        const QString method = QStringLiteral("/identity/v1/accounts:signInWithPassword");
        // Posted directly, without the client, so a mistake shared by client and fake cannot hide
        // here.
        const auto [status, reply] = postJson(QUrl(origin + method + QStringLiteral("?key=") + kApiKey), signIn);
        QCOMPARE(status, 200);
        QStringList fields = reply.keys();
        // keys() is sorted and compared as a whole, so an extra field fails the test as much as a
        // missing one.
        fields.sort();
        QCOMPARE(fields, QStringList({"email", "expiresIn", "idToken", "kind", "localId", "refreshToken", "registered"}));

        const auto [keyless, refusal] = postJson(QUrl(origin + method), signIn);
        QCOMPARE(keyless, 403);
        QCOMPARE(refusal.value(QStringLiteral("error"))[QStringLiteral("status")], QStringLiteral("PERMISSION_DENIED"));

        // The token is percent-encoded because in a form body a bare "+" would be read as a blank
        // and "&" would end the value.
        const QByteArray form = "grant_type=refresh_token&refresh_token="
                                + QUrl::toPercentEncoding(reply.value(QStringLiteral("refreshToken")).toString());
        // The same form and key are sent twice and only the prefix differs, so the prefix alone
        // decides between 404 and 200.
        QCOMPARE(post(QUrl(origin + QStringLiteral("/identity/v1/token?key=") + kApiKey), form), 404);
        QCOMPARE(post(QUrl(origin + QStringLiteral("/token/v1/token?key=") + kApiKey), form), 200);
    }

    void verificationEmail()
    {
        signIn(QStringLiteral("verify.me@orvane.test"));
        // The new account starts unverified; without this check the later "true" would prove
        // nothing.
        QCOMPARE(settle(m_client->reloadCurrentUser()).value->emailVerified, false);
        QVERIFY(settle(m_client->sendEmailVerification()).value);
        const auto messages = m_identity->sentMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].requestType, QStringLiteral("VERIFY_EMAIL"));
        QCOMPARE(messages[0].email, QStringLiteral("verify.me@orvane.test"));

        // Opening the link stands for the user's click in the mail. The change happens at the
        // service, and the reload below brings it to the client.
        QCOMPARE(get(QUrl(messages[0].link)), 200);
        const auto reloaded = settle(m_client->reloadCurrentUser());
        QVERIFY(reloaded.value);
        QVERIFY(reloaded.value->emailVerified);
        // The reload must update the client's current user too, not just the value it returns.
        QVERIFY(m_client->currentUser()->emailVerified);
        QCOMPARE(get(QUrl(messages[0].link)), 400); // used up
    }

    void passwordResetEmail()
    {
        m_identity->addAccount(QStringLiteral("reset.me@orvane.test"), kPassword);
        // Differs from the stored address in case only. The account must still be found, while the
        // message goes to the address as typed.
        const QString typed = QStringLiteral("Reset.Me@Orvane.test");
        QVERIFY(settle(m_client->sendPasswordResetEmail(typed)).value);
        const auto messages = m_identity->sentMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].requestType, QStringLiteral("PASSWORD_RESET"));
        QCOMPARE(messages[0].email, typed);

        // The link's form sets the new password.
        QCOMPARE(get(QUrl(messages[0].link)), 200);
        const QUrl link(messages[0].link);
        QUrl form = link;
        // A null query removes the "?" part, leaving the bare address of the form; the code
        // travels in the body instead.
        form.setQuery(QString());
        // In a form body "+" stands for a blank, so new+secret+1 sets the password "new secret 1"
        // checked below.
        const QByteArray body = "code=" + QUrl::toPercentEncoding(QUrlQuery(link).queryItemValue(QStringLiteral("code")))
                                + "&newPassword=new+secret+1";
        QCOMPARE(post(form, body), 200);
        QVERIFY(m_identity->checkPassword(QStringLiteral("reset.me@orvane.test"), QStringLiteral("new secret 1")));

        // With the protection off, the service admits that an address is unknown, and the client
        // passes that on as user-not-found.
        m_identity->setEnumerationProtection(false);
        QCOMPARE(settle(m_client->sendPasswordResetEmail(QStringLiteral("nobody@orvane.test"))).code,
                 QStringLiteral("user-not-found"));
    }

    // "restored" says whether the user is back, "stillStored" whether the saved entry remains. A
    // definite answer against the session, or an entry that cannot be read, ends it and removes
    // the entry. Trouble that may pass, such as no connection or a 503, keeps both, so a user who
    // is off line is not signed out.
    void restoreSession_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("stillStored");
        QTest::newRow("saved session") << "saved" << true << true;
        QTest::newRow("nothing saved") << "none" << false << false;
        QTest::newRow("refresh token revoked") << "revoked" << false << false;
        QTest::newRow("account deleted") << "deleted" << false << false;
        QTest::newRow("token service answers 404") << "404" << false << false;
        QTest::newRow("off line keeps the user") << "offline" << true << true;
        QTest::newRow("failing service keeps the user") << "failing" << true << true;
        QTest::newRow("unreadable entry") << "garbage" << false << false;
    }
    void restoreSession()
    {
        QFETCH(QString, situation);
        QFETCH(bool, restored);
        QFETCH(bool, stillStored);
        const QString key = IdentityRestClient::sessionKey(kProject);
        QString uid;
        // The sign-in through m_client is what writes the entry that the second client reads. For
        // "none" and "garbage" it is left out and uid stays empty, which the log check below
        // relies on.
        if (situation != QLatin1String("none") && situation != QLatin1String("garbage")) {
            uid = signIn();
            QVERIFY(m_secrets->contains(key));
        }
        if (situation == QLatin1String("garbage"))
            m_secrets->set(key, QStringLiteral("{not json"));
        if (situation == QLatin1String("revoked"))
            m_identity->revokeRefreshTokens();
        if (situation == QLatin1String("deleted"))
            m_identity->deleteAccount(QStringLiteral("user@orvane.test"));
        // Both addresses are built before the off-line case destroys the server, since they need
        // its origin.
        QUrl base(m_server->origin() + QStringLiteral("/identity"));
        QUrl tokenBase(m_server->origin() + QStringLiteral("/token"));
        if (situation == QLatin1String("offline"))
            m_server.reset();
        if (situation == QLatin1String("failing")) {
            auto scripted = std::make_shared<ScriptedService>();
            scripted->reply = [](const fakecloud::HttpRequest &) {
                return fakecloud::ReplyScript::full(503, "text/plain", "down for maintenance");
            };
            m_server->mount("/failing", scripted);
            // Both services fail here; in the next case only the token address is wrong.
            base = tokenBase = QUrl(m_server->origin() + QStringLiteral("/failing"));
        }
        if (situation == QLatin1String("404"))
            tokenBase = QUrl(m_server->origin() + QStringLiteral("/nowhere"));

        // Plays the next start of the program: a new client that shares nothing with m_client but
        // the secret store and the services.
        auto next = makeClient(base, tokenBase);
        QSignalSpy authSpy(next.get(), &IdentityClient::authStateChanged);
        awaitTask(next->restoreSession());
        // Exactly one signal in every row, also when there is nothing to restore, so a listener
        // can wait for it to learn the state at start-up.
        QCOMPARE(authSpy.size(), 1);
        const auto user = authSpy.at(0).at(0).value<std::optional<IdentityUser>>();
        QCOMPARE(user.has_value(), restored);
        QCOMPARE(next->currentUser().has_value(), restored);
        if (restored) {
            QCOMPARE(user->uid, uid);
            // In the off-line row no service can be asked, so the address must come from the
            // stored entry.
            QCOMPARE(user->email, QStringLiteral("user@orvane.test"));
        }
        QTRY_COMPARE(m_secrets->contains(key), stillStored);
        // One line is logged only when a real session was lost. Revoked: not restored and uid set,
        // so 1. Nothing saved: uid is empty, so 0. Off line: restored, so 0.
        QCOMPARE(m_log->lines().filter(QStringLiteral("signed out")).size(), restored || uid.isEmpty() ? 0 : 1);
        if (situation == QLatin1String("saved"))
            QCOMPARE(m_identity->uidForIdToken(awaitTask(next->idToken(false))), uid);
    }

    void failingSecretStoreKeepsNoSession()
    {
        // Signing in must work even if the session cannot be saved; the user is merely not
        // remembered by the next client.
        m_secrets->setFailing(true);
        signIn();
        QVERIFY(m_client->currentUser());
        QVERIFY(settle(m_client->idToken(true)).value); // tries to store again, says nothing more
        // The sign-in and the forced refresh both try to store, yet only the first failure is
        // logged.
        QCOMPARE(m_log->lines().filter(QStringLiteral("secret store")).size(), 1);

        auto next = makeClient();
        QSignalSpy authSpy(next.get(), &IdentityClient::authStateChanged);
        awaitTask(next->restoreSession());
        // A store that cannot be read counts as no session: the signal still comes, with an empty
        // user.
        QCOMPARE(authSpy.size(), 1);
        QVERIFY(!authSpy.at(0).at(0).value<std::optional<IdentityUser>>());
    }

    void signOutForgetsSession()
    {
        signIn();
        const QString key = IdentityRestClient::sessionKey(kProject);
        QVERIFY(m_secrets->contains(key));
        QSignalSpy authSpy(m_client.get(), &IdentityClient::authStateChanged);
        QSignalSpy tokenSpy(m_client.get(), &IdentityClient::idTokenChanged);
        m_client->signOut();
        // Checked directly after signOut(), with no event loop turn between, so both signals and
        // the cleared user must be there when it returns. Only the removal from the store may
        // follow later.
        QCOMPARE(authSpy.size(), 1);
        QVERIFY(!authSpy.at(0).at(0).value<std::optional<IdentityUser>>());
        QCOMPARE(tokenSpy.size(), 1);
        QVERIFY(!m_client->currentUser());
        QTRY_VERIFY(!m_secrets->contains(key));
        // Calls that need a user must fail with a code of their own once nobody is signed in.
        QCOMPARE(settle(m_client->idToken(false)).code, QStringLiteral("no-current-user"));
        QCOMPARE(settle(m_client->sendEmailVerification()).code, QStringLiteral("no-current-user"));
    }

private:
    // An empty address means the default on the test's server, which must then exist. The token
    // address is resolved from the account address; as "/token" starts with a slash it replaces
    // the whole path, so an account base ending in /scripted still gives /token on the same host
    // and port.
    std::unique_ptr<IdentityRestClient> makeClient(QUrl base = {}, QUrl tokenBase = {},
                                                   std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        AppConfig config;
        config.projectId = kProject;
        config.apiKey = kApiKey;
        config.identityBaseUrl = base.isEmpty() ? QUrl(m_server->origin() + QStringLiteral("/identity")) : base;
        // By default the token service beside the account address, on the same server.
        config.tokenBaseUrl = tokenBase.isEmpty() ? config.identityBaseUrl.resolved(QUrl(QStringLiteral("/token"))) : tokenBase;
        // The client gets a plain pointer; the store stays with the test and has to outlive every
        // client made here.
        return std::make_unique<IdentityRestClient>(config, m_secrets.get(), timeout);
    }

    // Creates the account, then signs m_client in to it. QVERIFY cannot be used because it returns
    // without a value, so a failure is printed and gives an empty uid for the calling test to
    // notice.
    QString signIn(const QString &email = QStringLiteral("user@orvane.test"))
    {
        const QString uid = m_identity->addAccount(email, kPassword);
        const auto result = settle(m_client->signInWithEmailAndPassword(email, kPassword));
        if (!result.value)
            qWarning("sign-in failed: %s", qPrintable(result.code));
        return result.value ? result.value->uid : QString();
    }

    // Null when no request matched. The pointer leads into m_requests and is good only until the
    // next call, which replaces that list.
    const fakecloud::HttpRequest *lastRequestTo(const QByteArray &suffix)
    {
        m_requests = m_server->requestsTo(suffix);
        return m_requests.isEmpty() ? nullptr : &m_requests.last();
    }

    // Passwords used and every token that went over the wire.
    QStringList secretsSeen() const
    {
        // The second password is listed by hand because it is sent in the form field newPassword,
        // which the loop below does not look at.
        QStringList secrets{kPassword, QStringLiteral("new secret 1")};
        // Some tests destroy the server themselves; for those only the fixed passwords are
        // searched for.
        if (!m_server)
            return secrets;
        for (const auto &request : m_server->requests()) {
            // Sign-ins send JSON and token refreshes send a form, so each body is read both ways
            // and the empty results are skipped.
            const QJsonObject body = request.jsonBody();
            for (const char *field : {"password", "idToken"})
                if (const QString value = body.value(QLatin1String(field)).toString(); !value.isEmpty())
                    secrets.append(value);
            // A form body has the syntax of a URL query, so QUrlQuery can take it apart.
            const QString refresh = QUrlQuery(QString::fromLatin1(request.body)).queryItemValue(QStringLiteral("refresh_token"));
            if (!refresh.isEmpty())
                secrets.append(refresh);
        }
        return secrets;
    }

    static int get(const QUrl &url)
    {
        return awaitTask(HttpCall("GET", url).send()).status;
    }

    // Returns the status with the parsed body. A body that is not a JSON object gives an empty
    // object, so the field comparison then fails instead of the parsing.
    static std::pair<int, QJsonObject> postJson(const QUrl &url, const QByteArray &json)
    {
        const HttpExchange reply =
            awaitTask(HttpCall("POST", url).header("Content-Type", "application/json").body(json).send());
        return {reply.status, QJsonDocument::fromJson(reply.body).object()};
    }

    static int post(const QUrl &url, const QByteArray &form)
    {
        return awaitTask(HttpCall("POST", url).header("Content-Type", "application/x-www-form-urlencoded").body(form).send())
            .status;
    }

    std::unique_ptr<TestEnvironment> m_env;
    // Declared before m_client, so that the client is destroyed first even where cleanup() has not
    // run.
    std::unique_ptr<FakeSecretStore> m_secrets;
    std::unique_ptr<fakecloud::FakeCloudServer> m_server;
    std::shared_ptr<IdentityService> m_identity;
    std::unique_ptr<IdentityRestClient> m_client;
    // Holds the copies that lastRequestTo() points into.
    QList<fakecloud::HttpRequest> m_requests;
    std::unique_ptr<LogCapture> m_log;
};

QTEST_GUILESS_MAIN(TestIdentityClient)
#include "tst_identity_client.moc"
