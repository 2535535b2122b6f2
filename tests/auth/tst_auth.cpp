/*
 * Tests the authentication layer on two footings: the real REST clients against a fake cloud over
 * loopback HTTP, and scripted in-memory clients whose answers a test controls. Both fixtures
 * register their clients with PlatformServices, and the tests read the outcome through global
 * functions such as currentUser() and currentUserRecord(). A change of user passes through the
 * user stream, which resets the session and starts the sync of a pending e-mail change, while a
 * watch on the user's document feeds the cached record. This state belongs to the process, so a
 * fixture resets it on entry and again on exit.
 */
#include "app_preferences.h"
#include "app_state.h"
#include "app_timings.h"
#include "auth/auth_user_streams.h"
#include "auth/auth_util.h"
#include "auth/firebase_auth_manager.h"
#include "auth_fakes.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "database_test_support.h"
#include "document_rest_client.h"
#include "fake_secret_store.h"
#include "fakecloud_fixture.h"
#include "identity_rest_client.h"
#include "log_capture.h"
#include "log_categories.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "test_environment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

// A calling screen with room for notices.
struct NoticeScreen
{
    // Builds the widget on the first call and hands out the same one afterwards, so a test that
    // passes no screen never sets up the theme, the texts or the notice sink.
    QWidget *screen()
    {
        if (!m_screen) {
            TesselTheme::initialize();
            TsLocalizations::initialize();
            // Sends notices to the toolkit's bar, which is where notice() looks for them.
            installNoticeBarSink();
            m_screen = std::make_unique<QWidget>();
            m_screen->resize(400, 300);
            m_screen->show();
        }
        return m_screen.get();
    }
    // The notice shown on the screen, "" when none shows.
    QString notice()
    {
        // Notices queue; the newest one is the one a step just caused.
        NoticeBarHost *bar = NoticeBarHost::forContext(screen());
        // Hiding the current notice brings up the next queued one, so the loop stops with the last
        // one on show. With an empty queue the notice on show is left alone.
        while (bar->queuedCount() > 0)
            bar->hideNotice();
        return bar->isShowing() ? bar->text() : QString();
    }

private:
    std::unique_ptr<QWidget> m_screen;
};

// A signed-out process with in-memory identity and document services.
struct AuthFixture : NoticeScreen
{
    // The old auth state goes first, before new clients are registered, so that nothing tied to an
    // earlier test's client carries over into this one.
    AuthFixture()
    {
        resetAuthForTesting();
        TsAppState::instance().resetToDefaultsForTesting();
        auto identityClient = std::make_unique<ScriptedIdentityClient>();
        // Borrowed pointer: PlatformServices takes the ownership two lines on, and this one is
        // good until another identity client is registered. The same holds for documents.
        identity = identityClient.get();
        PlatformServices::setIdentity(std::move(identityClient));
        auto documentClient = std::make_unique<MemoryDocumentClient>();
        documents = documentClient.get();
        PlatformServices::setDocuments(std::move(documentClient));
        // Back to the defaults first, since a test may have changed any of the timings; only then
        // is the hold raised.
        appTimings() = AppTimings();
        appTimings().noUserEventHoldMs = 60000; // long enough that only the hold can explain a wait
    }
    // The body of a destructor runs before the members go, so the auth state is reset while owner
    // and env still exist. The database is closed only if there is one, because a test need not
    // open any.
    ~AuthFixture()
    {
        resetAuthForTesting();
        if (SQLiteManager::hasDatabase())
            SQLiteManager::closeDatabase();
        appTimings() = AppTimings();
    }

    PreferencesStore &prefs() const { return PlatformServices::preferences(); }

    // Signs the account in at the service and waits until the user stream has passed it.
    void signIn(const IdentityUser &user)
    {
        // This only reports the user to the pipelines; currentUser() follows when one of them has
        // passed the event. A test therefore needs a pipeline, such as a UserEvents, before it
        // calls signIn.
        identity->setSignedIn(user);
        QTRY_COMPARE(currentUserUid(), user.uid);
    }

    // Members are destroyed from the last to the first, so the environment outlasts the pipelines
    // that owner holds.
    TestEnvironment env;
    ScriptedIdentityClient *identity = nullptr;
    MemoryDocumentClient *documents = nullptr;
    QObject owner; // owns the user-stream pipelines of a test
};

// The identity and document services over loopback HTTP with the real clients.
struct LoopbackAuth : NoticeScreen
{
    // A watched document is read every pollInterval, and at once after a write of ours.
    explicit LoopbackAuth(std::chrono::milliseconds pollInterval = std::chrono::milliseconds(20))
    {
        resetAuthForTesting();
        TsAppState::instance().resetToDefaultsForTesting();
        appTimings() = AppTimings();
        // Only the addresses and the key differ from normal use: the real clients are pointed at
        // the fake cloud's base URLs and otherwise run as they are.
        AppConfig config;
        config.projectId = FakeCloudFixture::projectId();
        // A distinctive text, so that lineWithASecret() can find it in a log line by a plain
        // search.
        config.apiKey = QStringLiteral("loopback-client-key");
        config.identityBaseUrl = cloud.identityBaseUrl();
        config.tokenBaseUrl = cloud.tokenBaseUrl();
        // Read after the timings went back to their defaults, and shared by both clients.
        const auto callTimeout = std::chrono::milliseconds(appTimings().accountCallTimeoutMs);
        PlatformServices::setIdentity(std::make_unique<IdentityRestClient>(config, &secrets, callTimeout));
        // The lambda looks up the identity client when it runs instead of holding a pointer to it.
        // The false asks for the token without forcing a refresh.
        PlatformServices::setDocuments(std::make_unique<DocumentRestClient>(
            cloud.documentsBaseUrl(), FakeCloudFixture::projectId(),
            []() -> QCoro::Task<QString> { co_return co_await PlatformServices::identity().idToken(false); },
            callTimeout, pollInterval));
    }
    ~LoopbackAuth()
    {
        // The streams listen to the identity client, so they are reset before that client is
        // destroyed on the next line.
        resetAuthForTesting();
        PlatformServices::setIdentity(nullptr); // before the secret store it uses
    }

    // The first log line that holds a password, a token or the client key ("" when none).
    QString lineWithASecret()
    {
        QStringList secrets{QStringLiteral("loopback-client-key")};
        // The secrets are gathered from the requests that the server recorded, so tokens made up
        // during the test are searched for along with the passwords that the test typed.
        for (const fakecloud::HttpRequest &request : cloud.server().requests()) {
            const QJsonObject body = request.jsonBody();
            for (const char *field : {"password", "idToken"})
                secrets.append(body.value(QLatin1String(field)).toString());
            // The refresh token travels in a form body and not in JSON, which is why the same body
            // is read a second time as a query string.
            secrets.append(QUrlQuery(QString::fromLatin1(request.body)).queryItemValue(QStringLiteral("refresh_token")));
        }
        // A field that a body lacks gives an empty string, and every line contains the empty
        // string. Left in the list, it would make the first log line look like a leak. Null and
        // empty strings compare equal in Qt, so this removes both.
        secrets.removeAll(QString());
        for (const QString &line : log.lines()) {
            for (const QString &secret : std::as_const(secrets)) {
                if (line.contains(secret))
                    return line;
            }
        }
        return QString();
    }

    TestEnvironment env;
    FakeCloudFixture cloud;
    FakeSecretStore secrets;
    // Captures from the fixture's construction on, so lineWithASecret() covers the test from its
    // first call.
    LogCapture log;
};

// Builds a user without adding an account at any service, for tests that hand it to setSignedIn or
// to the sync themselves. Verified is the default because the sync of an e-mail change writes
// nothing for an unverified account.
IdentityUser account(const char *uid, const char *email, bool verified = true)
{
    IdentityUser user;
    user.uid = QString::fromLatin1(uid);
    user.email = QString::fromLatin1(email);
    user.emailVerified = verified;
    return user;
}

// Every passed event of a new user-stream pipeline, as the uid it carries ("" for none).
struct UserEvents
{
    // Each object makes a pipeline of its own under owner, apart from the shared AuthUserStreams.
    // The handler captures this, so a UserEvents must stay where it was built and must not be
    // copied or moved.
    explicit UserEvents(QObject *owner)
    {
        QObject::connect(orvaneFirebaseUserStream(owner), &OrvaneUserStream::userEvent, owner,
                         [this](const BaseAuthUser &user) {
                             uids.append(user.uid().value_or(QString()));
                             heldBefore.append(currentUser().has_value());
                         });
    }
    QStringList uids;
    QList<bool> heldBefore; // whether currentUser() was set when the event was seen
};

DocumentData userDocument(const QString &uid, const QString &email)
{
    return {{QStringLiteral("uid"), uid}, {QStringLiteral("email"), email}};
}

// The RecordError that the task ends with ("" when it ends otherwise).
QCoro::Task<QString> recordErrorOf(QCoro::Task<std::optional<BaseAuthUser>> task)
{
    // The exception of a task comes out where the task is awaited, so the co_await has to stand
    // inside the try. An exception of another type is not caught here and goes on to the awaiting
    // test.
    try {
        co_await std::move(task);
    } catch (const RecordError &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Waits until no sync of an e-mail change runs for the uid any more.
void awaitSync(QCoro::Task<void> task)
{
    // Awaits this one task. A further run that the task has set off may still be going when it
    // returns, which is why the test with a changed request polls the stored key afterwards.
    awaitTask(std::move(task));
}

} // namespace

class TestAuth : public QObject
{
    Q_OBJECT
private slots:
    // ---- Over loopback HTTP ----

    void signInOverLoopback()
    {
        LoopbackAuth f;
        QVERIFY(f.cloud.isListening());
        // The password has a space at each end. The trimmed form sent first must therefore be
        // refused, while the e-mail typed later with spaces and a tab around it must be accepted.
        f.cloud.identity().addAccount(QStringLiteral("ann@orvane.test"), QStringLiteral(" pass word "),
                                      QStringLiteral("Ann"));
        FirebaseAuthManager &auth = FirebaseAuthManager::instance();

        QVERIFY(!awaitTask(auth.signInWithEmail(f.screen(), QStringLiteral("ann@orvane.test"),
                                                    QStringLiteral("pass word"))));
        QCOMPARE(f.notice(),
                 QStringLiteral("Error: The supplied auth credential is incorrect, malformed or has expired"));
        // The address is taken, so creation is refused whatever the password is. This notice is a
        // different text from the one above, which shows that it is new and not left over.
        QVERIFY(!awaitTask(auth.createAccountWithEmail(f.screen(), QStringLiteral("ann@orvane.test"),
                                                           QStringLiteral("another one"))));
        QCOMPARE(f.notice(), QStringLiteral("Error: The email is already in use by a different account"));

        const std::optional<BaseAuthUser> user = awaitTask(auth.signInWithEmail(
            f.screen(), QStringLiteral("  ann@orvane.test\t"), QStringLiteral(" pass word ")));
        QVERIFY(user && user->loggedIn());
        QCOMPARE(user->email(), QStringLiteral("ann@orvane.test"));
        // The first sign-in wrote the document with the values the account has, and
        // cached it before returning.
        const QString path = QStringLiteral("users/") + *user->uid();
        // Read from the fake server itself and not through the client, so it shows what was really
        // stored.
        const std::optional<QJsonObject> stored = f.cloud.documents().document(path);
        QVERIFY(stored);
        QStringList keys = stored->keys();
        keys.sort();
        // The list of keys is exact: a value that the account does not have, such as a country,
        // must be left out of the document and not written as an empty one.
        QCOMPARE(keys, (QStringList{QStringLiteral("created_time"), QStringLiteral("display_name"),
                                    QStringLiteral("email"), QStringLiteral("uid")}));
        QCOMPARE(f.cloud.documents().stringField(path, QStringLiteral("display_name")), QStringLiteral("Ann"));
        QVERIFY(currentUserRecord());
        QCOMPARE(currentUserRecord()->reference().path, path);
        QCOMPARE(currentUserRecord()->displayName(), QStringLiteral("Ann"));

        // A later sign-in reads the document and writes nothing.
        f.cloud.documents().mergeFields(path, {{QStringLiteral("country"), fakecloud::typed::string(QStringLiteral("NO"))}});
        // The country was added at the server after the first sign-in had cached the document, so
        // NO can reach the record only through a new read.
        FirebaseAuthManager::instance().signOut();
        QVERIFY(awaitTask(auth.signInWithEmail(f.screen(), QStringLiteral("ann@orvane.test"),
                                                   QStringLiteral(" pass word "))));
        QCOMPARE(currentUserRecord()->country(), QStringLiteral("NO"));
        // Checked at the end, when the refused and the accepted calls have all left their lines in
        // the log.
        QCOMPARE(f.lineWithASecret(), QString());
    }

    void serverChangesReachTheCachedDocumentOverLoopback()
    {
        LoopbackAuth f;
        // Called for its effect: creating the shared stream is what sets up the watch on the
        // signed-in user's document.
        authenticatedUserStream();
        QVERIFY(awaitTask(FirebaseAuthManager::instance().createAccountWithEmail(
            nullptr, QStringLiteral("new@orvane.test"), QStringLiteral("secret one"))));
        const QString path = QStringLiteral("users/") + currentUserRecord()->uid();
        f.cloud.documents().mergeFields(path, {{QStringLiteral("account_type"),
                                                fakecloud::typed::string(QStringLiteral("orvane_solo"))}});
        // Nothing on the client side wrote this field, so it has to arrive by a poll, which the
        // fixture runs every 20 ms by default.
        QTRY_COMPARE(currentUserRecord()->accountType(), QStringLiteral("orvane_solo"));
        // A failing snapshot keeps the cached document, and is logged once however often
        // the watch reads again. Polls follow each other, so once the watch has read the
        // document three times after its removal, the replies to the first reads that saw
        // it gone have been handled.
        auto reads = [&f, &path] {
            // Counts GET requests only, because writes to the document go to the same path with
            // another method.
            int count = 0;
            for (const fakecloud::HttpRequest &request : f.cloud.server().requests())
                count += request.method == "GET" && request.path.endsWith(path.toLatin1()) ? 1 : 0;
            return count;
        };
        const int readsBefore = reads();
        // A second capture, limited to the auth category and begun just before the removal, so the
        // count below belongs to the failing watch.
        LogCapture authLog(lcAuth());
        f.cloud.documents().removeDocument(path);
        QTRY_VERIFY_WITH_TIMEOUT(reads() >= readsBefore + 3, 5000);
        QCOMPARE(currentUserRecord()->accountType(), QStringLiteral("orvane_solo"));
        // The pattern is tied to the start of the message and leaves the reason after the colon
        // open.
        QCOMPARE(
            authLog.count(QRegularExpression(QStringLiteral("\\AThe signed-in user's document could not be read: "))),
            1);
        QCOMPARE(f.lineWithASecret(), QString());
    }

    // A read of the user's document that began before the stream's latest snapshot and
    // ends after it (the sign-in's own read, here) leaves that snapshot cached: the
    // stream passes an unchanged document only once, so the cache would keep the older
    // balance until the next change while listeners had seen the newer one.
    void anOlderReadNeverReplacesTheStreamsDocumentOverLoopback()
    {
        // With polls a minute apart no timed read falls into the test, so each request for the
        // document can be put down to a step below and the request counts are exact.
        LoopbackAuth f(std::chrono::minutes(1)); // read when watched, and after our own writes
        authenticatedUserStream();
        const QString email = QStringLiteral("ann@orvane.test");
        const QString uid = f.cloud.identity().addAccount(email, QStringLiteral("pw-Ann-1"), QStringLiteral("Ann"));
        const QString path = QStringLiteral("users/") + uid;
        f.cloud.documents().putDocument(path,
                                        {{QStringLiteral("email"), fakecloud::typed::string(email)},
                                         {QStringLiteral("balance"), fakecloud::typed::real(29.99)}});
        QVERIFY(
            awaitTask(FirebaseAuthManager::instance().signInWithEmail(f.screen(), email, QStringLiteral("pw-Ann-1"))));
        // The stream's first read has to be over before the faults are queued; if it came later,
        // it could use up one of them and the delay would hit the wrong request.
        QTRY_COMPARE(f.cloud.server().requestsTo(path.toUtf8()).size(), 3); // the sign-in's two, the stream's first
        QTRY_COMPARE(currentUserRecord()->balance(), 29.99);
        QList<double> passed;
        // Connected after the first value has arrived, so passed starts out empty and collects
        // changes only. The record can be dereferenced because ann stays signed in to the end.
        QObject::connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, f.screen(),
                         [&passed](const std::optional<UsersRecord> &record) { passed.append(record->balance()); });

        // The read that is cached answers late, with the document as it was asked for...
        const qsizetype readsBefore = f.cloud.server().requestsTo(path.toUtf8()).size();
        // Queued faults are used up in order, one for each request. The plain reply is there for
        // the existence check; without it the 400 ms would delay that check and not the read of
        // the document.
        f.cloud.documents().queueFault(fakecloud::ReplyFault());           // whether it exists
        f.cloud.documents().queueFault(fakecloud::ReplyFault::delay(400)); // the document
        // A QCoro task starts at once and runs to its first suspension, so the read is under way
        // here although nothing awaits it yet.
        QCoro::Task<void> read = maybeCreateUser(*PlatformServices::identity().currentUser());
        // Once both requests have reached the server, the late reply is settled with 29.99, and
        // the change that follows can no longer get into it.
        QTRY_COMPARE(f.cloud.server().requestsTo(path.toUtf8()).size(), readsBefore + 2);
        // ...while the service lowers the balance and the stream passes it on (a write of
        // ours has the document read again).
        f.cloud.documents().mergeFields(path, {{QStringLiteral("balance"), fakecloud::typed::real(24.99)}});
        // Only the country is written. The write is there to have the document read again, and the
        // balance found by that read is the service's 24.99.
        UsersRecordValues country;
        country.country = QStringLiteral("NO");
        awaitTask(PlatformServices::documents().update(path, createUsersRecordData(country)));
        QTRY_COMPARE(passed, QList<double>{24.99});
        // The late reply is taken in here. If it were cached, the record would go from 24.99 back
        // to 29.99 while passed still ended with 24.99, so the record and the list are both
        // compared.
        awaitTask(std::move(read));
        QCOMPARE(currentUserRecord()->balance(), 24.99);
        QCOMPARE(passed, QList<double>{24.99});
    }

    void pendingEmailChangeOverLoopback()
    {
        LoopbackAuth f;
        f.cloud.identity().addAccount(QStringLiteral("Ann@orvane.test"), QStringLiteral("pw"), {}, true);
        // Signs in through the client alone and not through FirebaseAuthManager, so no document is
        // written and the first case really meets a missing one.
        const IdentityUser ann = awaitTask(PlatformServices::identity().signInWithEmailAndPassword(
            QStringLiteral("Ann@orvane.test"), QStringLiteral("pw")));
        const QString key = AppPreferences::pendingEmailChange(ann.uid).key();
        const QString path = QStringLiteral("users/") + ann.uid;

        // No document yet: the store's "not-found" is ignored and the request forgotten.
        PlatformServices::preferences().setString(key, QStringLiteral(R"({"email":"ann@orvane.test"})"));
        awaitTask(syncPendingEmailChange(ann));
        QVERIFY(!PlatformServices::preferences().contains(key));

        f.cloud.documents().putDocument(path, {{QStringLiteral("email"), fakecloud::typed::string(QStringLiteral("old@orvane.test"))}});
        // The stored address is in capitals and the account's is not. The match ignores letter
        // case, and the document receives ann.email, not the text of the request.
        PlatformServices::preferences().setString(key, QStringLiteral(R"({"email":"ANN@orvane.test"})"));
        awaitTask(syncPendingEmailChange(ann));
        QCOMPARE(f.cloud.documents().stringField(path, QStringLiteral("email")), ann.email);
        QVERIFY(!PlatformServices::preferences().contains(key));
    }

    void checkEmailVerifiedForcesATokenRefreshOverLoopback()
    {
        LoopbackAuth f;
        const std::optional<BaseAuthUser> user = awaitTask(FirebaseAuthManager::instance().createAccountWithEmail(
            nullptr, QStringLiteral("new@orvane.test"), QStringLiteral("secret one")));
        QVERIFY(user);
        // A new account is not verified yet, so this call does send a message.
        QVERIFY(awaitTask(sendVerificationEmail()));
        QCOMPARE(f.cloud.identity().sentMessages().size(), 1);
        QVERIFY(!awaitTask(checkEmailVerified()));
        // The account is still unverified, so the check ends before it asks for a new token and
        // the count stays at 0.
        QCOMPARE(f.cloud.identity().calls(QStringLiteral("token")), 0);

        QVERIFY(f.cloud.identity().verifyEmail(QStringLiteral("new@orvane.test")));
        QVERIFY(awaitTask(checkEmailVerified()));
        QCOMPARE(f.cloud.identity().calls(QStringLiteral("token")), 1); // a fresh, unexpired token was replaced
        // The answer is true for a verified user as well, although no message goes out: true means
        // that nothing is left to do, not that something was sent.
        QVERIFY(awaitTask(sendVerificationEmail()));
        QCOMPARE(f.cloud.identity().sentMessages().size(), 1); // verified: nothing more sent

        // Errors only log; they never show what was sent.
        f.cloud.identity().revokeRefreshTokens();
        // The user is verified by now, so the check gets as far as the forced refresh, which the
        // service refuses. The failure comes back as false and not as an exception.
        QVERIFY(!awaitTask(checkEmailVerified()));
        QCOMPARE(f.lineWithASecret(), QString());
    }

    // ---- User stream ----

    void noUserWhileSignedOutIsHeldAndReplaced()
    {
        AuthFixture f;
        UserEvents events(&f.owner);
        const IdentityUser ann = account("ann", "ann@example.com");
        // With the fixture's hold of 60 s this event must neither reach the listeners nor set
        // currentUser() during the test.
        emit f.identity->authStateChanged(std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(events.uids.isEmpty());
        QVERIFY(!currentUser());
        // A user who arrives within the hold takes the place of the waiting event, so the list has
        // the one entry "ann" with no empty entry before it.
        f.identity->setSignedIn(ann);
        QTRY_COMPARE(events.uids, QStringList{QStringLiteral("ann")});
        // currentUser() was never the empty wrapper in between
        QCOMPARE(events.heldBefore, QList<bool>{true});
        QVERIFY(loggedIn());
    }

    void noUserAloneArrivesAfterTheHold()
    {
        AuthFixture f;
        // Shortened before the event is emitted. 50 ms still leaves time to see that the event
        // does not pass at once.
        appTimings().noUserEventHoldMs = 50;
        UserEvents events(&f.owner);
        emit f.identity->authStateChanged(std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(events.uids.isEmpty());
        QTRY_COMPARE(events.uids, QStringList{QString()});
        // After the hold currentUser() has a value, but one that stands for nobody. Code that only
        // asks whether a value is there cannot tell this from a signed-in user; it has to ask
        // loggedIn().
        QVERIFY(currentUser() && !loggedIn());
        QCOMPARE(currentUserUid(), QString());
        QVERIFY(!currentUserReference());
    }

    void signOutPassesAtOnceResetsTheSessionAndReopensTheSharedDatabase()
    {
        AuthFixture f;
        UserEvents events(&f.owner);
        f.signIn(account("ann", "ann@example.com"));
        expectSchemaOk(2);
        SQLiteManager::initialize();
        // Opened by hand, so that the switch to orvane_local.db at the end can only come from the
        // sign-out.
        SQLiteManager::openUserDatabase(QStringLiteral("ann"));
        QVERIFY(SQLiteManager::database().path().endsWith(QStringLiteral("orvane_ann.db")));
        TsAppState &state = TsAppState::instance();
        // The key, the chat id and the memory text belong to the session and must go with it. The
        // platform selection, set last, must survive the sign-out.
        state.sessionKey = QStringLiteral("vault");
        state.currentChatId = 17;
        state.userMemoryText = QStringLiteral("about me");
        state.selectedPlatforms = {QStringLiteral("Claude")};

        expectSchemaOk();
        FirebaseAuthManager::instance().signOut();
        // QTRY_COMPARE gives up after 5 s by default, far short of the hold. Passing therefore
        // shows that the event is not held when a user was signed in before it, unlike the one at
        // a signed-out start.
        QTRY_COMPARE(events.uids, (QStringList{QStringLiteral("ann"), QString()})); // the hold is 60 s
        QVERIFY(!loggedIn());
        QVERIFY(!currentUserReference());
        QVERIFY(state.sessionKey.isEmpty() && state.userMemoryText.isEmpty());
        QCOMPARE(state.currentChatId, 0);
        QCOMPARE(state.selectedPlatforms, QStringList{QStringLiteral("Claude")});
        QVERIFY(SQLiteManager::database().path().endsWith(QStringLiteral("orvane_local.db")));
    }

    void anotherUserResetsTheSessionOnce()
    {
        AuthFixture f;
        UserEvents first(&f.owner);
        UserEvents second(&f.owner); // a second pipeline must not reset again
        f.signIn(account("ann", "ann@example.com"));
        TsAppState &state = TsAppState::instance();
        int notifications = 0;
        // Connected after ann's sign-in, so only what the change to bob causes is counted.
        QObject::connect(&state, &TsAppState::changed, &f.owner, [&notifications] { ++notifications; });
        state.sessionKey = QStringLiteral("ann's key");
        f.signIn(account("bob", "bob@example.com"));
        // Waits for the second pipeline, so that it has had its chance to reset the session again
        // before the count is read. A reset by each pipeline would give 2 notifications.
        QTRY_COMPARE(second.uids.size(), 2);
        QVERIFY(state.sessionKey.isEmpty());
        QCOMPARE(notifications, 1);
        state.sessionKey = QStringLiteral("bob's key");
        // An event for the same uid still passes to the listeners, as the third entry shows, but
        // it must leave the session as it is.
        f.identity->setSignedIn(account("bob", "bob@example.com")); // same user again
        QTRY_COMPARE(second.uids.size(), 3);
        QCOMPARE(state.sessionKey, QStringLiteral("bob's key"));
    }

    void theShellsStreamsRestoreTheSessionAndTickOnEveryChange()
    {
        AuthFixture f;
        appTimings().noUserEventHoldMs = 50;
        AuthUserStreams &streams = AuthUserStreams::instance();
        QStringList users;
        int records = 0;
        int tokens = 0;
        QObject::connect(&streams, &AuthUserStreams::userEvent, &f.owner,
                         [&users](const BaseAuthUser &user) { users.append(user.uid().value_or(QString())); });
        QObject::connect(&streams, &AuthUserStreams::userRecordEvent, &f.owner, [&records] { ++records; });
        QObject::connect(&streams, &AuthUserStreams::idTokenEvent, &f.owner, [&tokens] { ++tokens; });
        // Started after the connections are made, so the first event is not missed. If the second
        // call built another set of pipelines, the signed-out event would appear twice in users.
        startAuthUserStreams();
        startAuthUserStreams(); // once per identity client
        QTRY_COMPARE(users, QStringList{QString()}); // no remembered session, after the hold
        f.documents->documents.insert(QStringLiteral("users/ann"),
                                      userDocument(QStringLiteral("ann"), QStringLiteral("ann@example.com")));
        f.identity->setSignedIn(account("ann", "ann@example.com"));
        QTRY_COMPARE(users, (QStringList{QString(), QStringLiteral("ann")}));
        QTRY_VERIFY(currentUserRecord());
        QTRY_COMPARE(tokens, 1);
        QVERIFY(records >= 2); // none at start, then ann's document
    }

    void whatTheSignInScreenStoresSurvivesTheUserEvent()
    {
        AuthFixture f;
        UserEvents events(&f.owner);
        f.signIn(account("ann", "ann@example.com"));
        f.identity->addAccount(QStringLiteral("bob@example.com"), QStringLiteral("pw"), QStringLiteral("bob"));
        f.documents->documents.insert(QStringLiteral("users/bob"),
                                      userDocument(QStringLiteral("bob"), QStringLiteral("bob@example.com")));
        f.documents->answerAtOnce = true; // the sign-in returns before the user event passes
        TsAppState &state = TsAppState::instance();
        // Belongs to ann, so the sign-in of bob has to clear it by itself, without waiting for the
        // user event.
        state.sessionKey = QStringLiteral("ann's vault");
        QVERIFY(awaitTask(FirebaseAuthManager::instance().signInWithEmail(
            nullptr, QStringLiteral("bob@example.com"), QStringLiteral("pw"))));
        QVERIFY(state.sessionKey.isEmpty()); // ann's session ended with the sign-in
        // Plays the part of a screen that stores something as soon as the sign-in returns. Bob's
        // user event passes after this, and if it reset the session a second time, the new value
        // would be lost.
        state.sessionKey = QStringLiteral("bob's vault");
        QTRY_COMPARE(events.uids.size(), 2);
        QCOMPARE(events.uids.last(), QStringLiteral("bob"));
        QCOMPARE(state.sessionKey, QStringLiteral("bob's vault"));
    }

    // ---- Getters ----

    void gettersPreferTheCachedDocument()
    {
        AuthFixture f;
        QVERIFY(!currentUser());
        QCOMPARE(currentUserEmail(), QString());
        // The pipeline has to exist before the sign-in, since it is what fills the currentUser()
        // that the getters fall back on.
        UserEvents events(&f.owner);
        IdentityUser ann = account("ann", "ann@example.com");
        ann.displayName = QStringLiteral("Ann");
        f.signIn(ann);
        QCOMPARE(currentUserEmail(), QStringLiteral("ann@example.com")); // no document cached yet
        QCOMPARE(currentUserDisplayName(), QStringLiteral("Ann"));
        QCOMPARE(currentUserReference()->path, QStringLiteral("users/ann"));

        // A cached document without e-mail or name hides the account's.
        setCurrentUserRecord(UsersRecord::getDocumentFromData({{QStringLiteral("uid"), QStringLiteral("ann")}},
                                                              UsersRecord::referenceFor(QStringLiteral("ann"))));
        QCOMPARE(currentUserEmail(), QString());
        QCOMPARE(currentUserDisplayName(), QString());
    }

    // ---- Sign-in, account creation, password reset ----

    void signInTrimsTheEmailButNotThePasswordAndCachesTheDocument()
    {
        AuthFixture f;
        f.identity->addAccount(QStringLiteral("ann@example.com"), QStringLiteral(" pw "), QStringLiteral("ann"));
        // Has two fields and no e-mail. The size of 2 checked at the end shows that signing in did
        // not fill in what was missing, such as the e-mail or a creation time.
        f.documents->documents.insert(QStringLiteral("users/ann"),
                                      {{QStringLiteral("uid"), QStringLiteral("ann")},
                                       {QStringLiteral("company_id"), QStringLiteral("acme")}});
        const std::optional<BaseAuthUser> user = awaitTask(FirebaseAuthManager::instance().signInWithEmail(
            nullptr, QStringLiteral(" \tann@example.com \n"), QStringLiteral(" pw ")));
        QVERIFY(user && user->loggedIn());
        // These lists hold what reached the client: the address without its spaces, tab and
        // newline, and the password with both of its spaces.
        QCOMPARE(f.identity->signInEmails, QStringList{QStringLiteral("ann@example.com")});
        QCOMPARE(f.identity->passwordsSent, QStringList{QStringLiteral(" pw ")});
        QVERIFY(currentUserRecord());
        QCOMPARE(currentUserRecord()->companyId(), QStringLiteral("acme"));
        QCOMPARE(f.documents->documents.value(QStringLiteral("users/ann")).size(), 2); // nothing written
    }

    void firstSignInWritesTheDocumentWithTheGivenValuesOnly()
    {
        AuthFixture f;
        // The second of slack allows for a stored time with less precision than the clock read
        // here.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const std::optional<BaseAuthUser> user = awaitTask(FirebaseAuthManager::instance().createAccountWithEmail(
            nullptr, QStringLiteral("new@example.com "), QStringLiteral("secret")));
        QVERIFY(user);
        const QString path = QStringLiteral("users/") + *user->uid();
        const DocumentData written = f.documents->documents.value(path);
        QStringList keys = written.keys();
        keys.sort();
        // This account has no name, so display_name must be absent. In the loopback test the
        // account is called Ann and the same write has four keys.
        QCOMPARE(keys, (QStringList{QStringLiteral("created_time"), QStringLiteral("email"), QStringLiteral("uid")}));
        QCOMPARE(written.value(QStringLiteral("email")).toString(), QStringLiteral("new@example.com"));
        QVERIFY(written.value(QStringLiteral("created_time")).toDateTime() >= before);
        QVERIFY(currentUserRecord());
        QCOMPARE(currentUserRecord()->reference().path, path);
        QCOMPARE(currentUserRecord()->email(), QStringLiteral("new@example.com"));
    }

    void refusalsGiveNoUserAndOtherFailuresReachTheCaller()
    {
        AuthFixture f;
        f.identity->addAccount(QStringLiteral("ann@example.com"), QStringLiteral("pw"), QStringLiteral("ann"));
        QVERIFY(!awaitTask(FirebaseAuthManager::instance().signInWithEmail(
            f.screen(), QStringLiteral("ann@example.com"), QStringLiteral("wrong"))));
        QCOMPARE(f.notice(), QStringLiteral("Error: The supplied auth credential is incorrect, malformed or has expired"));
        QVERIFY(!awaitTask(FirebaseAuthManager::instance().createAccountWithEmail(
            f.screen(), QStringLiteral("ann@example.com"), QStringLiteral("pw"))));
        QCOMPARE(f.notice(), QStringLiteral("Error: The email is already in use by a different account"));
        // Neither refusal may leave a record behind, although ann's account does exist.
        QVERIFY(!currentUserRecord());

        // A document the record cannot read is no refusal of the identity service.
        f.documents->documents.insert(QStringLiteral("users/ann"), {{QStringLiteral("balance"), QStringLiteral("lots")}});
        // The password is right, so the identity service accepts the sign-in; the error comes
        // later, when text is found where the balance should be a number. It has to reach the
        // caller as an exception, whereas a refusal ends in a notice and no user.
        QCOMPARE(awaitTask(recordErrorOf(FirebaseAuthManager::instance().signInWithEmail(
                     nullptr, QStringLiteral("ann@example.com"), QStringLiteral("pw")))),
                 QStringLiteral("The value of \"balance\" is not a number"));
    }

    void errorNotices_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("notice");
        const QString inUse = QStringLiteral("Error: The email is already in use by a different account");
        const QString credential =
            QStringLiteral("Error: The supplied auth credential is incorrect, malformed or has expired");
        // For a code it knows, the function uses a fixed text and ignores the message, which the
        // three rows with "x" show.
        QTest::newRow("in use") << "email-already-in-use" << "EMAIL_EXISTS" << inUse;
        QTest::newRow("service code") << "INVALID_LOGIN_CREDENTIALS" << "x" << credential;
        QTest::newRow("client code") << "invalid-login-credentials" << "x" << credential;
        QTest::newRow("credential") << "invalid-credential" << "x" << credential;
        // Codes are compared with their letter case, so this one counts as unknown and the notice
        // is the prefix followed by the message.
        QTest::newRow("case counts") << "Invalid-Credential" << "Bad thing" << "Error: Bad thing";
        QTest::newRow("other") << "too-many-requests" << "Try again later" << "Error: Try again later";
        // With an empty message the code itself follows the prefix, so the notice still says
        // something.
        QTest::newRow("no message") << "too-many-requests" << "" << "Error: too-many-requests";
    }

    void errorNotices()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, notice);
        QCOMPARE(FirebaseAuthManager::noticeForError(code, message), notice);
    }

    void passwordResetGoesToTheAddressAsTyped()
    {
        AuthFixture f;
        // Not trimmed, unlike the address of a sign-in: the list compared at the end still has
        // both spaces.
        QVERIFY(awaitTask(FirebaseAuthManager::instance().resetPassword(QStringLiteral(" Ann@example.com "), f.screen())));
        QCOMPARE(f.notice(), QStringLiteral("Password reset email sent"));
        // Makes just the next call fail. The code is not one with a text of its own, so the
        // service's message appears after the prefix.
        f.identity->failNextCall(QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("There is no such user"));
        QVERIFY(!awaitTask(FirebaseAuthManager::instance().resetPassword(QStringLiteral("nobody@example.com"), f.screen())));
        QCOMPARE(f.notice(), QStringLiteral("Error: There is no such user"));
        // The authentication layer's notices take the toolkit's plain bar, not the orange one.
        NoticeBarHost *bar = NoticeBarHost::forContext(f.screen());
        // Made for its colours alone and not shown.
        const NoticeContent plain = NoticeContent::plain(f.screen(), QString(), 0);
        QCOMPARE(bar->backgroundColor(), plain.background);
        QCOMPARE(bar->textColor(), plain.textColor);
        QCOMPARE(f.identity->resetEmails,
                 (QStringList{QStringLiteral(" Ann@example.com "), QStringLiteral("nobody@example.com")}));
    }

    // ---- Verify-e-mail actions ----

    void checkEmailVerifiedRefreshesTheTokenOfAVerifiedUser()
    {
        AuthFixture f;
        // With nobody signed in the answer is a plain false, not an error.
        QVERIFY(!awaitTask(checkEmailVerified()));
        const IdentityUser ann =
            f.identity->addAccount(QStringLiteral("ann@example.com"), QStringLiteral("pw"), QStringLiteral("ann"));
        f.identity->setSignedIn(ann);
        QVERIFY(!awaitTask(checkEmailVerified()));
        QCOMPARE(f.identity->forcedRefreshes, 0);
        f.identity->setEmailVerified(QStringLiteral("ann"), true); // confirmed elsewhere
        // Ann signed in while still unverified, so true needs a new look at the account and not
        // just the flag she came with.
        QVERIFY(awaitTask(checkEmailVerified()));
        QCOMPARE(f.identity->forcedRefreshes, 1);
        // The same verified user now gets false because the call fails. False means that
        // verification could not be confirmed this time, not that the address is unverified.
        f.identity->failNextCall(QStringLiteral("network-request-failed"), QStringLiteral("offline"));
        QVERIFY(!awaitTask(checkEmailVerified()));
    }

    void sendVerificationEmailOnlyToUnverifiedUsers()
    {
        AuthFixture f;
        QVERIFY(!awaitTask(sendVerificationEmail()));
        f.identity->setSignedIn(account("ann", "ann@example.com", false));
        QVERIFY(awaitTask(sendVerificationEmail()));
        QCOMPARE(f.identity->verificationEmailsSent, 1);
        f.identity->failNextCall(QStringLiteral("too-many-requests"), QStringLiteral("slow down"));
        QVERIFY(!awaitTask(sendVerificationEmail()));
        f.identity->setSignedIn(account("ann", "ann@example.com", true));
        QVERIFY(awaitTask(sendVerificationEmail()));
        // Still the one message from the first call: the refused attempt does not count, and for a
        // verified user nothing is sent.
        QCOMPARE(f.identity->verificationEmailsSent, 1);
    }

    // ---- User-document stream ----

    void userDocumentStreamFollowsTheSignedInUser()
    {
        AuthFixture f;
        const QString path = QStringLiteral("users/ann");
        f.documents->documents.insert(path, userDocument(QStringLiteral("ann"), QStringLiteral("ann@example.com")));
        int values = 0;
        // Counts values and ignores what they carry, so that a change which is passed twice, or
        // dropped, shows up in the number.
        QObject::connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, &f.owner,
                         [&values] { ++values; });
        QTRY_COMPARE(values, 1); // the first value: nobody is signed in
        QVERIFY(!currentUserRecord());

        f.identity->setSignedIn(account("ann", "ann@example.com"));
        QTRY_VERIFY(currentUserRecord());
        QCOMPARE(currentUserRecord()->email(), QStringLiteral("ann@example.com"));

        // A change made on the server reaches the cache and the stream's listeners.
        const int valuesBefore = values;
        f.documents->put(path, userDocument(QStringLiteral("ann"), QStringLiteral("new@example.com")));
        // No waiting is needed, because put() reaches the watch within the call and the cache is
        // up to date when it returns.
        QCOMPARE(currentUserRecord()->email(), QStringLiteral("new@example.com"));
        QCOMPARE(values, valuesBefore + 1);

        // Data of the wrong kind is dropped; the cached document stays.
        f.documents->put(path, {{QStringLiteral("email"), 42}});
        // The e-mail 42 is not a string, so no record can be made of the data. Neither the cache
        // nor the count moves, and listeners hear nothing.
        QCOMPARE(currentUserRecord()->email(), QStringLiteral("new@example.com"));
        QCOMPARE(values, valuesBefore + 1);

        f.identity->signOut();
        // Signing out empties the cache at once and passes one more value. With the one for the
        // changed e-mail that makes valuesBefore + 2; the dropped data added none.
        QVERIFY(!currentUserRecord());
        QCOMPARE(values, valuesBefore + 2);
    }

    void sharedStreamsMoveToANewlyRegisteredIdentityClient()
    {
        AuthFixture f;
        QList<bool> tokens;
        QObject::connect(&jwtTokenStream(), &JwtTokenStream::idTokenEvent, &f.owner,
                         [&tokens](bool hasToken) { tokens.append(hasToken); });
        // Called for its effect, so that the shared stream already exists on the first client and
        // has to move later.
        authenticatedUserStream();
        f.identity->setSignedIn(account("ann", "ann@example.com"));
        QTRY_COMPARE(tokens, QList<bool>{true});
        f.identity->signOut();
        QCOMPARE(tokens, (QList<bool>{true, false}));

        auto replacement = std::make_unique<ScriptedIdentityClient>();
        ScriptedIdentityClient *identity = replacement.get();
        // The new client takes the old one's place in PlatformServices, so from here on the test
        // uses its own pointer and no longer f.identity.
        PlatformServices::setIdentity(std::move(replacement));
        f.documents->documents.insert(QStringLiteral("users/bob"),
                                      userDocument(QStringLiteral("bob"), QStringLiteral("bob@example.com")));
        // Asking for the shared streams again is what moves them to the client now registered, so
        // this has to come after setIdentity and before bob signs in.
        authenticatedUserStream();
        jwtTokenStream();
        identity->setSignedIn(account("bob", "bob@example.com"));
        QTRY_VERIFY(currentUserRecord());
        QCOMPARE(currentUserRecord()->uid(), QStringLiteral("bob"));
        // Two events from ann and one from bob, all through the connection made at the top:
        // listeners stay connected when the stream changes its client.
        QTRY_COMPARE(tokens.size(), 3);
    }

    // ---- Pending e-mail change ----

    void pendingEmailChange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("documentExists");
        QTest::addColumn<QString>("written"); // "" when nothing may be written
        QTest::addColumn<bool>("keyRemoved");

        const QString requested = QStringLiteral(R"({"email":"New@Example.com","at":1})");
        // The request is removed after a write, and also when there is no document to write to. In
        // the four rows between the first and the last nothing is written and the request stays
        // stored.
        QTest::newRow("letter case differs") << requested << true << true << "new@example.com" << true;
        QTest::newRow("unverified account") << requested << false << true << "" << false;
        QTest::newRow("another address") << R"({"email":"other@example.com"})" << true << true << "" << false;
        QTest::newRow("empty address") << R"({"email":""})" << true << true << "" << false;
        // Valid JSON, but an array and not an object. This is the row in which the sync logs a
        // failure.
        QTest::newRow("not an object") << R"(["new@example.com"])" << true << true << "" << false;
        // The update is tried and finds no document, so nothing is written, yet the request is
        // forgotten.
        QTest::newRow("no document") << requested << true << false << "" << true;
    }

    void pendingEmailChange()
    {
        QFETCH(QString, stored);
        QFETCH(bool, verified);
        QFETCH(bool, documentExists);
        QFETCH(QString, written);
        QFETCH(bool, keyRemoved);

        AuthFixture f;
        const IdentityUser ann = account("ann", "new@example.com", verified);
        f.identity->setSignedIn(ann);
        const QString path = QStringLiteral("users/ann");
        if (documentExists)
            f.documents->documents.insert(path, userDocument(QStringLiteral("ann"), QStringLiteral("old@example.com")));
        const QString key = AppPreferences::pendingEmailChange(QStringLiteral("ann")).key();
        // Fixes the stored name, made of a prefix and the uid. Under a changed name a request that
        // is already stored would no longer be found.
        QCOMPARE(key, QStringLiteral("ts_pending_email_change_ann"));
        f.prefs().setString(key, stored);
        LogCapture authLog(lcAuth());

        // Called directly, with no pipeline in the test, so this is the one run that the counts
        // below refer to.
        awaitSync(syncPendingEmailChange(ann));
        // Only this row may log a failure. The others must stay silent, the one without a document
        // included, since its "not-found" is an expected answer.
        const bool unreadable = QTest::currentDataTag() == QByteArrayLiteral("not an object");
        QCOMPARE(authLog.count(QRegularExpression(QStringLiteral("^Could not sync the requested email change: "))),
                 unreadable ? 1 : 0);

        QCOMPARE(f.documents->documents.value(path).value(QStringLiteral("email")).toString(),
                 documentExists ? (written.isEmpty() ? QStringLiteral("old@example.com") : written) : QString());
        QCOMPARE(!f.prefs().contains(key), keyRemoved);
        // Attempts are counted, not successes. The last row has nothing written and no document,
        // so the condition is false and 1 is expected; the four rows that skip the update expect
        // 0.
        QCOMPARE(f.documents->updates.size(), written.isEmpty() && documentExists ? 0 : 1);
    }

    void aFailedEmailUpdateKeepsTheRequest()
    {
        AuthFixture f;
        const IdentityUser ann = account("ann", "ann@example.com");
        f.identity->setSignedIn(ann);
        const QString key = AppPreferences::pendingEmailChange(QStringLiteral("ann")).key();
        f.prefs().setString(key, QStringLiteral(R"({"email":"ann@example.com"})"));
        // A "not-found" would have the request forgotten. This refusal is another kind of failure,
        // so the request has to stay for a later run.
        f.documents->failNextUpdate(QStringLiteral("permission-denied"));
        LogCapture authLog(lcAuth());
        awaitSync(syncPendingEmailChange(ann));
        QVERIFY(authLog.contains(QStringLiteral("Could not sync the requested email change: update refused: permission-denied")));
        QVERIFY(f.prefs().contains(key));
        awaitSync(syncPendingEmailChange(std::nullopt)); // no user: nothing happens
        // This is the refused attempt from before; the call without a user never got as far as an
        // update.
        QCOMPARE(f.documents->updates.size(), 1);
    }

    void oneSyncPerUserAndOneMoreWhenTheRequestChanged()
    {
        AuthFixture f;
        const IdentityUser ann = account("ann", "ann@example.com");
        f.identity->setSignedIn(ann);
        f.documents->documents.insert(QStringLiteral("users/ann"),
                                      userDocument(QStringLiteral("ann"), QStringLiteral("old@example.com")));
        const QString key = AppPreferences::pendingEmailChange(QStringLiteral("ann")).key();
        f.prefs().setString(key, QStringLiteral(R"({"email":"ann@example.com"})"));

        QCoro::Task<void> first = syncPendingEmailChange(ann); // suspends in the update
        awaitSync(syncPendingEmailChange(ann));                 // ends at once: a run is in flight
        // Two updates at this point would mean that the second call had started a run of its own.
        QCOMPARE(f.documents->updates.size(), 1);
        const QString newer = QStringLiteral(R"({"email":"ANN@example.com"})");
        // It names the same address in capitals, so it matches the account as well. Only the
        // stored text tells the two requests apart.
        f.prefs().setString(key, newer); // stored anew during the run
        awaitSync(std::move(first));
        // Before it removes the key, the run has to compare the stored text with the one it read
        // at its start. Removing it unseen would lose a request made in the meantime.
        QCOMPARE(f.prefs().getString(key), newer); // not the text the run read: kept
        QTRY_VERIFY(!f.prefs().contains(key));     // the run that followed honoured it
        // One update from the first run and one from the run that followed it; the call that ended
        // at once added none.
        QCOMPARE(f.documents->updates.size(), 2);
    }

    void eachPassedUserEventStartsTheSync()
    {
        AuthFixture f;
        UserEvents events(&f.owner);
        f.documents->documents.insert(QStringLiteral("users/ann"),
                                      userDocument(QStringLiteral("ann"), QStringLiteral("old@example.com")));
        // Stored before the sign-in, because the sync looks for a request when the user event
        // passes.
        f.prefs().setString(AppPreferences::pendingEmailChange(QStringLiteral("ann")).key(), QStringLiteral(R"({"email":"a@b.example"})"));
        f.signIn(account("ann", "a@b.example"));
        // Nothing in this test calls the sync, so a key that disappears shows that the event set
        // it off.
        QTRY_VERIFY(!f.prefs().contains(AppPreferences::pendingEmailChange(QStringLiteral("ann")).key()));
        // The key is removed after the document is written, so once it is gone the e-mail can be
        // compared without waiting.
        QCOMPARE(f.documents->documents.value(QStringLiteral("users/ann")).value(QStringLiteral("email")).toString(),
                 QStringLiteral("a@b.example"));
    }
};

// TestAuth has Q_OBJECT and is declared in a .cpp file, so its generated moc code has to be
// included after the class, as the next line does.
QTEST_MAIN(TestAuth)
#include "tst_auth.moc"
