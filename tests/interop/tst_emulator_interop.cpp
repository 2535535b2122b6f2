// The project's own identity and callable clients against the real authentication and
// functions emulators (installed at a pinned version by prepare_emulators.sh), so that
// a difference between our fakes and the real protocols shows up as a failure here.

#include "await_outcome.h"
#include "fake_secret_store.h"
#include "identity_outcome.h"
#include "identity_rest_client.h"
#include "log_capture.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "platform_services.h"
#include "test_environment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroNetworkReply>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// One account call of the identity service; the emulator answers in milliseconds.
constexpr std::chrono::milliseconds kCallTimeout{30000};

// The Firebase tools treat a project id that begins with "demo-" as a demo project without live
// resources. The same id appears in the administration routes and in the functions address.
const QString kProject = QStringLiteral("demo-orvane-interop");
// Used both by the client's configuration and by the hand-made account calls in accountsUrl.
const QString kApiKey = QStringLiteral("interop-client-key");
const QString kPassword = QStringLiteral("first password 1");

// The emulators as one process group, stopped by its id when this object goes, also
// when a test fails half-way.
class EmulatorProcess
{
public:
    // Does nothing after cleanupTestCase has already stopped the group, because stop() returns
    // when no process is running.
    ~EmulatorProcess() { stop(); }

    // True means only that node was launched; whether the emulators can be used is told later by
    // ready(), from their output. `projectDir` must already hold firebase.json.
    bool start(const QString &firebaseCli, const QString &projectDir, const QString &home)
    {
        m_process.setWorkingDirectory(projectDir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both variables on the temporary home, settings that are looked up through them do
        // not come from the person running the tests.
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        // The emulators note where they run in the temporary folder, by project id: a
        // folder of its own keeps runs of other build trees apart.
        env.insert(QStringLiteral("TMPDIR"), home);
        env.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
        env.insert(QStringLiteral("CI"), QStringLiteral("true"));
        m_process.setProcessEnvironment(env);
        // One merged stream lets ready() and failed() search a single buffer, whichever channel a
        // message was written to.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Its own process group, so that the emulators' workers stop with it.
        m_process.setChildProcessModifier([] { ::setsid(); });
        // The buffer grows only while this process handles events, so a caller waiting for ready()
        // has to keep the event loop turning.
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
        m_process.start(QStringLiteral("node"), {firebaseCli, QStringLiteral("emulators:start"), QStringLiteral("--only"),
                                                 QStringLiteral("auth,functions"), QStringLiteral("--project"), kProject});
        return m_process.waitForStarted(10000);
    }

    // Both emulators listen and both of our functions are loaded.
    bool ready() const
    {
        // The general message alone is not enough, as callables() needs both functions. All three
        // texts are matched literally against the emulators' output.
        return m_output.contains("All emulators ready") && m_output.contains("us-central1-echo]: http function initialized")
               && m_output.contains("us-central1-refuse]: http function initialized");
    }
    bool failed() const
    {
        // Covers an early exit as well as emulators that keep running without one of the
        // functions, so that the wait in initTestCase ends at once instead of using up its time
        // limit.
        return m_process.state() == QProcess::NotRunning || m_output.contains("Failed to load function");
    }
    QByteArray output() const { return m_output; }

    void stop()
    {
        // Since the child called setsid, its process id is also the id of its group, and the
        // negated id signals all members of that group.
        const qint64 pid = m_process.processId();
        // The check for zero matters: kill with 0 would signal the test's own process group.
        if (pid <= 0 || m_process.state() == QProcess::NotRunning)
            return;
        ::kill(-pid_t(pid), SIGINT);
        // The interrupt gives the emulators twenty seconds to shut down by themselves; only then
        // is the group killed.
        if (!m_process.waitForFinished(20000)) {
            ::kill(-pid_t(pid), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Listening without naming a port lets the system choose a free one. The probe closes when it goes
// out of scope, which leaves the number for an emulator to bind.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Without an HTTP answer, such as on a refused connection, the status stays 0, so a comparison
// with 200 fails. A reply that is not a JSON object gives an empty body.
struct HttpReply
{
    int status = 0;
    QJsonObject body;
};

// Operator adds the bearer token "owner", which the emulators accept as administrator. Anyone
// sends no authority, so the e-mailed code in the body has to be enough.
enum class As { Operator, Anyone };

// A call to the emulators' routes, as an operator (administration) or as a page that
// completes an e-mailed link would make it.
HttpReply adminCall(const QByteArray &method, const QUrl &url, const QJsonObject &body = {}, As as = As::Operator)
{
    // Declared before the reply, so that the reply is destroyed first.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (as == As::Operator)
        request.setRawHeader("Authorization", "Bearer owner");
    // Ends a stalled transfer with an error, so the wait below comes to an end as well.
    request.setTransferTimeout(20000);
    // The body is not sent with GET; other methods, such as PATCH, send it as compact JSON.
    std::unique_ptr<QNetworkReply> reply(
        method == "GET" ? manager.get(request)
                        : manager.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    awaitTask(qCoro(reply.get()).waitForFinished());
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
}

} // namespace

// One run of the emulators serves all the tests, and the accounts and project settings made in it
// stay from test to test. Each test therefore signs up addresses of its own, and a test whose
// expected codes depend on the enumeration protection sets it first.
class TestEmulatorInterop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log = std::make_unique<LogCapture>();
        const QString cache = QStringLiteral(ORVANE_INTEROP_CACHE);
        QProcess prepare;
        // Keeps the script's progress output apart, so that the standard error read below holds
        // just the reason to show.
        prepare.setProcessChannelMode(QProcess::SeparateChannels);
        prepare.start(QStringLiteral("bash"), {QStringLiteral(ORVANE_INTEROP_SCRIPT), cache});
        QVERIFY2(prepare.waitForStarted(), "bash could not be started");
        // A cold install downloads a few hundred megabytes of packages.
        QVERIFY2(prepare.waitForFinished(25 * 60 * 1000), "installing the emulators took too long");
        const QString why = QString::fromUtf8(prepare.readAllStandardError()).trimmed();
        // Exit code 3 is the script's way of saying that the emulators cannot be had here, which
        // skips the tests; any other non-zero code fails them.
        if (prepare.exitCode() == 3)
            QSKIP(qPrintable(QStringLiteral("the emulators are not installed: ") + why));
        QVERIFY2(prepare.exitStatus() == QProcess::NormalExit && prepare.exitCode() == 0, qPrintable(why));

        QVERIFY(m_project.isValid() && m_home.isValid());
        // Kept in members because the client's configuration and the request addresses are built
        // from them later.
        m_authPort = freeLoopbackPort();
        m_functionsPort = freeLoopbackPort();
        const auto endpoint = [](quint16 port) {
            return QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), port}};
        };
        // The hub and the logging service get free ports too, since their fixed defaults could
        // already be taken by another run on the same machine. The web interface is not needed and
        // stays off.
        const QJsonObject emulators{{QStringLiteral("auth"), endpoint(m_authPort)},
                                    {QStringLiteral("functions"), endpoint(m_functionsPort)},
                                    {QStringLiteral("hub"), endpoint(freeLoopbackPort())},
                                    {QStringLiteral("logging"), endpoint(freeLoopbackPort())},
                                    {QStringLiteral("ui"), QJsonObject{{QStringLiteral("enabled"), false}}}};
        // The source folder is relative to firebase.json and is the link made below.
        const QJsonObject firebaseJson{{QStringLiteral("emulators"), emulators},
                                       {QStringLiteral("functions"),
                                        QJsonObject{{QStringLiteral("source"), QStringLiteral("functions")}}}};
        QFile config(m_project.filePath(QStringLiteral("firebase.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(firebaseJson).toJson());
        // Closing writes out what is still buffered; the emulators read this file as soon as they
        // start.
        config.close();
        // A link is enough, and it lets the functions find the packages installed beside them in
        // the cache.
        QVERIFY(QFile::link(cache + QStringLiteral("/functions"), m_project.filePath(QStringLiteral("functions"))));

        const QString cli = cache + QStringLiteral("/firebase-tools/node_modules/firebase-tools/lib/bin/firebase.js");
        QVERIFY2(m_emulators.start(cli, m_project.path(), m_home.path()), "the emulators could not be started");
        // Polling runs the event loop, which is what collects the output. It stops on success or
        // failure, and the next check then shows the output if it was a failure.
        QTRY_VERIFY2_WITH_TIMEOUT(m_emulators.ready() || m_emulators.failed(), "the emulators did not start", 150000);
        QVERIFY2(m_emulators.ready(), m_emulators.output().constData());

        // Must exist before makeClient(), which hands its bare pointer to the client.
        m_secrets = std::make_unique<FakeSecretStore>();
        PlatformServices::setIdentity(makeClient());
    }

    void cleanupTestCase()
    {
        // QtTest calls this even when initTestCase stopped early. The services are reset first,
        // while the secret store that the installed client points to is still alive.
        PlatformServices::reset();
        m_emulators.stop();
        m_log.reset();
    }

    // Sign-up, then sign-in with right and wrong credentials, with and without the
    // protection against e-mail enumeration.
    void signUpAndSignIn_data()
    {
        QTest::addColumn<bool>("protection");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        const QString known = QStringLiteral("known@orvane.test");
        const QString unknown = QStringLiteral("nobody@orvane.test");
        // An empty code means that the sign-in has to succeed. This row comes first because the
        // first row to run also creates the account, from its own address.
        QTest::newRow("right password") << false << known << kPassword << QString();
        QTest::newRow("wrong password") << false << known << "wrong password" << "invalid-credential";
        QTest::newRow("unknown e-mail") << false << unknown << kPassword << "invalid-credential";
        QTest::newRow("protected, right password") << true << known << kPassword << QString();
        // With protection on, a wrong password and an unknown address give the same answer, and
        // the code arrives in the service's own spelling. Without it, both come out as
        // invalid-credential.
        QTest::newRow("protected, wrong password") << true << known << "wrong password" << "INVALID_LOGIN_CREDENTIALS";
        QTest::newRow("protected, unknown e-mail") << true << unknown << kPassword << "INVALID_LOGIN_CREDENTIALS";
    }
    void signUpAndSignIn()
    {
        QFETCH(bool, protection);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        // Runs for the first row only; later rows find the uid and reuse the account.
        if (m_knownUid.isEmpty()) {
            const auto created = settle(identity().createUserWithEmailAndPassword(email, kPassword));
            QVERIFY2(created.value, qPrintable(created.code));
            QVERIFY(!created.value->uid.isEmpty());
            QCOMPARE(created.value->email, email);
            QVERIFY(!created.value->emailVerified);
            m_knownUid = created.value->uid;
            QCOMPARE(settle(identity().createUserWithEmailAndPassword(email, kPassword)).code,
                     QStringLiteral("email-already-in-use"));
        }
        // The setting belongs to the project and outlasts a row, so it is set before every
        // sign-in, also to turn it off.
        setEnumerationProtection(protection);
        const auto signedIn = settle(identity().signInWithEmailAndPassword(email, password));
        QCOMPARE(signedIn.code, code);
        // The uid shows that the sign-in reached the account made at sign-up and not merely some
        // account.
        if (code.isEmpty())
            QCOMPARE(signedIn.value->uid, m_knownUid);
    }

    // The verification code read from the emulator's out-of-band list and applied.
    void verificationAndLookUp()
    {
        signInFresh(QStringLiteral("verify@orvane.test"));
        // Fixes the state before the code is applied, so that the later true can only come from
        // the verification.
        QCOMPARE(settle(identity().reloadCurrentUser()).value->emailVerified, false);
        QVERIFY(settle(identity().sendEmailVerification()).value);
        const QString code = oobCode(QStringLiteral("VERIFY_EMAIL"), QStringLiteral("verify@orvane.test"));
        QVERIFY(!code.isEmpty());
        // Applies the code the way the linked page would, without the client taking part.
        QCOMPARE(adminCall("POST", accountsUrl(QStringLiteral("update")), {{QStringLiteral("oobCode"), code}}, As::Anyone).status,
                 200);
        // The client did not see the code being applied and has to look the account up again to
        // learn of it.
        const auto reloaded = settle(identity().reloadCurrentUser());
        QVERIFY2(reloaded.value, qPrintable(reloaded.code));
        QVERIFY(reloaded.value->emailVerified);
        QCOMPARE(reloaded.value->providerEmails, QStringList{QStringLiteral("verify@orvane.test")});
    }

    // The refresh goes to the token service's own address; a restart brings the user
    // back with a working token.
    void tokenRefreshAndRestore()
    {
        const QString uid = signInFresh(QStringLiteral("restore@orvane.test"));
        QVERIFY(!awaitTask(identity().idToken(false)).isEmpty());
        // Set up after the first token request, so that the count of one belongs to the forced
        // refresh alone.
        QSignalSpy tokenChanged(&identity(), &IdentityClient::idTokenChanged);
        const auto forced = settle(identity().idToken(true));
        QVERIFY2(forced.value, qPrintable(forced.code));
        QVERIFY(!forced.value->isEmpty());
        QCOMPARE(tokenChanged.size(), 1);
        QVERIFY(identity().currentUser());

        // Stands for the restarted program: the new client shares nothing with the first but the
        // secret store, from which the session has to come back.
        auto restarted = makeClient();
        awaitTask(restarted->restoreSession());
        QVERIFY(restarted->currentUser());
        QCOMPARE(restarted->currentUser()->uid, uid);
        QVERIFY(settle(restarted->idToken(false)).value);
        // A look-up at the service shows that the restored token is accepted, not merely present.
        QVERIFY(settle(restarted->reloadCurrentUser()).value);

        // A refresh sent to the account address is refused: the user is signed out.
        AppConfig misrouted = config();
        // Only the token address is changed, so the sign-in below still succeeds and the refresh
        // is the first call to go astray.
        misrouted.tokenBaseUrl = misrouted.identityBaseUrl;
        // A store of its own keeps this client's sign-out away from the session in m_secrets.
        FakeSecretStore otherSecrets;
        IdentityRestClient wrong(misrouted, &otherSecrets, kCallTimeout);
        QVERIFY(settle(wrong.signInWithEmailAndPassword(QStringLiteral("restore@orvane.test"), kPassword)).value);
        // Drops earlier lines, so that the count below covers this sign-out only and would also
        // show a doubled one.
        m_log->clear();
        QVERIFY(!settle(wrong.idToken(true)).code.isEmpty());
        QVERIFY(!wrong.currentUser());
        QCOMPARE(m_log->lines().filter(QStringLiteral("signed out")).size(), 1);
    }

    void passwordReset()
    {
        const QString email = QStringLiteral("reset@orvane.test");
        signInFresh(email);
        QVERIFY(settle(identity().sendPasswordResetEmail(email)).value);
        const QString code = oobCode(QStringLiteral("PASSWORD_RESET"), email);
        QVERIFY(!code.isEmpty());
        const QString newPassword = QStringLiteral("second password 2");
        // The code alone authorises the change; neither the old password nor a signed-in user is
        // sent along.
        QCOMPARE(adminCall("POST", accountsUrl(QStringLiteral("resetPassword")),
                           {{QStringLiteral("oobCode"), code}, {QStringLiteral("newPassword"), newPassword}}, As::Anyone)
                     .status,
                 200);
        QVERIFY(settle(identity().signInWithEmailAndPassword(email, newPassword)).value);
        // The new password being accepted is not enough: the old one must have stopped working.
        QVERIFY(!settle(identity().signInWithEmailAndPassword(email, kPassword)).code.isEmpty());
    }

    // A disabled or deleted account: sign-in and refresh are refused, the user is signed out.
    void disabledAndDeletedAccounts_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("refreshCode");
        QTest::addColumn<QString>("signInCode");
        QTest::newRow("disabled") << false << "user-disabled" << "user-disabled";
        // The two codes differ by call: the refresh reports a token whose user is gone, while the
        // sign-in reports the same code as for an unknown address.
        QTest::newRow("deleted") << true << "invalid-user-token" << "invalid-credential";
    }
    void disabledAndDeletedAccounts()
    {
        QFETCH(bool, deleted);
        QFETCH(QString, refreshCode);
        QFETCH(QString, signInCode);
        // signUpAndSignIn ends with protection on, and the deleted row's invalid-credential is the
        // answer given with it off.
        setEnumerationProtection(false);
        // Each row needs an address of its own, because signing up a second time with one still in
        // use is refused.
        const QString email = deleted ? QStringLiteral("deleted@orvane.test") : QStringLiteral("disabled@orvane.test");
        const QString uid = signInFresh(email);
        const QJsonObject target{{QStringLiteral("localId"), uid}};
        if (deleted) {
            QCOMPARE(adminCall("POST", projectAccountsUrl(QStringLiteral("delete")), target).status, 200);
        } else {
            // Extends a copy of the target, so the request names the account by localId and adds
            // the flag.
            QJsonObject disable = target;
            disable.insert(QStringLiteral("disableUser"), true);
            QCOMPARE(adminCall("POST", projectAccountsUrl(QStringLiteral("update")), disable).status, 200);
        }
        m_log->clear();
        // Forcing the refresh makes the client ask the token service, which is where it learns
        // that the account was disabled or deleted.
        QCOMPARE(settle(identity().idToken(true)).code, refreshCode);
        QVERIFY(!identity().currentUser());
        QCOMPARE(m_log->lines().filter(QStringLiteral("signed out")).size(), 1);
        QCOMPARE(settle(identity().signInWithEmailAndPassword(email, kPassword)).code, signInCode);
    }

    // Data round trip with the signed-in user's token, a coded error, and a function
    // that does not exist.
    void callables()
    {
        const QString uid = signInFresh(QStringLiteral("caller@orvane.test"));
        const WindowsFirebaseFunctions functions(
            QUrl(QStringLiteral("http://127.0.0.1:%1/%2/us-central1").arg(m_functionsPort).arg(kProject)));
        // Mixes right-to-left and Latin text, a number, and a nested list with a null, so that a
        // loss in either direction shows up in the comparison.
        const QJsonObject data{{QStringLiteral("text"), QStringLiteral("مرحبا, hello")},
                               {QStringLiteral("count"), 3},
                               {QStringLiteral("list"), QJsonArray{1, QStringLiteral("two"), QJsonValue::Null}}};
        const auto echoed = awaitOutcome<FunctionsError>(functions.httpsCallable({}, QStringLiteral("echo")).call(data));
        QVERIFY2(echoed.value, echoed.error ? qPrintable(echoed.error->message()) : "");
        QCOMPARE(echoed.value->toObject().value(QStringLiteral("received")).toObject(), data);
        // The uid returned by the function is that of the signed-in user, which shows that the
        // call carried the user's token.
        QCOMPARE(echoed.value->toObject().value(QStringLiteral("uid")).toString(), uid);

        const auto refused = awaitOutcome<FunctionsError>(functions.httpsCallable({}, QStringLiteral("refuse")).call());
        QVERIFY(refused.error);
        // Both the code and the text have to reach the caller unchanged from the function's own
        // error.
        QCOMPARE(refused.error->code(), QStringLiteral("failed-precondition"));
        QCOMPARE(refused.error->message(), QStringLiteral("The plan is not active."));

        const auto missing = awaitOutcome<FunctionsError>(functions.httpsCallable({}, QStringLiteral("nowhere")).call());
        QVERIFY(missing.error);
        // A missing function answers with a plain HTTP error and no coded one, so the client falls
        // back to "internal" and puts the status into the message.
        QCOMPARE(missing.error->code(), QStringLiteral("internal"));
        QVERIFY2(missing.error->message().startsWith(QStringLiteral("HTTP 404: ")), qPrintable(missing.error->message()));
    }

private:
    // Built anew at each call, because the port is known only after initTestCase has chosen it.
    AppConfig config() const
    {
        AppConfig config;
        config.projectId = kProject;
        config.apiKey = kApiKey;
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(m_authPort);
        // The emulator serves both services on one port and tells them apart by the first part of
        // the path, which names the real host.
        config.identityBaseUrl = QUrl(origin + QStringLiteral("/identitytoolkit.googleapis.com"));
        config.tokenBaseUrl = QUrl(origin + QStringLiteral("/securetoken.googleapis.com"));
        return config;
    }

    // The client keeps a bare pointer to the store, so m_secrets must outlive each client made
    // here.
    std::unique_ptr<IdentityRestClient> makeClient() const
    {
        return std::make_unique<IdentityRestClient>(config(), m_secrets.get(), kCallTimeout);
    }

    static IdentityClient &identity() { return PlatformServices::identity(); }

    // Creates the account and leaves it signed in; gives its uid.
    QString signInFresh(const QString &email)
    {
        // Needs an address not yet signed up. On failure it warns and gives a null uid instead of
        // ending the test, so a caller that ignores the result fails at its next check.
        const auto created = settle(identity().createUserWithEmailAndPassword(email, kPassword));
        if (!created.value)
            qWarning("sign-up failed: %s", qPrintable(created.code));
        return created.value ? created.value->uid : QString();
    }

    QUrl emulatorUrl(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_authPort).arg(path));
    }

    QUrl accountsUrl(const QString &method) const
    {
        // The route that client programs use, with the key in the query: "update" gives
        // /identitytoolkit.googleapis.com/v1/accounts:update?key=interop-client-key.
        return emulatorUrl(QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:%1?key=%2").arg(method, kApiKey));
    }

    QUrl projectAccountsUrl(const QString &method) const
    {
        // The administration route names the project and carries no key; its authority is the
        // operator header from adminCall.
        return emulatorUrl(QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/%1/accounts:%2").arg(kProject, method));
    }

    void setEnumerationProtection(bool on) const
    {
        const QJsonObject change{{QStringLiteral("emailPrivacyConfig"),
                                  QJsonObject{{QStringLiteral("enableImprovedEmailPrivacy"), on}}}};
        // A failed comparison marks the test as failed but returns only from this helper, so the
        // calling test runs on.
        QCOMPARE(adminCall("PATCH", emulatorUrl(QStringLiteral("/emulator/v1/projects/%1/config").arg(kProject)), change)
                     .status,
                 200);
    }

    // The newest out-of-band code of that kind sent to `email`.
    QString oobCode(const QString &requestType, const QString &email) const
    {
        const HttpReply reply = adminCall("GET", emulatorUrl(QStringLiteral("/emulator/v1/projects/%1/oobCodes").arg(kProject)));
        QString code;
        // There is no early exit: a later match replaces an earlier one, so the last listed code
        // is returned. Without a match the result is empty, which callers check before using it.
        for (const QJsonValue &entry : reply.body.value(QStringLiteral("oobCodes")).toArray()) {
            const QJsonObject object = entry.toObject();
            if (object.value(QStringLiteral("requestType")).toString() == requestType
                && object.value(QStringLiteral("email")).toString() == email)
                code = object.value(QStringLiteral("oobCode")).toString();
        }
        return code;
    }

    TestEnvironment m_env;
    QTemporaryDir m_project;
    QTemporaryDir m_home;
    // Declared after the two folders, so that on destruction the emulators stop before the folders
    // they work in are removed.
    EmulatorProcess m_emulators;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<FakeSecretStore> m_secrets;
    quint16 m_authPort = 0;
    quint16 m_functionsPort = 0;
    // QtTest uses one object for all data rows, so this carries the account from the first row of
    // signUpAndSignIn to the others.
    QString m_knownUid;
};

// The clients need an event loop but no windows, so a core application is enough and no display is
// required.
QTEST_GUILESS_MAIN(TestEmulatorInterop)
#include "tst_emulator_interop.moc"
