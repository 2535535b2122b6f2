/*
 * Turns the identity client's signals into the signed-in user, their cached document and a token
 * signal, all kept in one AuthValues. A sign-in change waits in the OrvaneUserStream window, then
 * sets the current user, starts the pending e-mail sync and reaches the listeners. The same change
 * separately moves AuthenticatedUserStream to the new user's document. Two serial numbers let late
 * results be recognised and dropped: recordSerial for one-off document reads, m_serial for token
 * fetches.
 */
#include "auth_util.h"

#include "app_preferences.h"
#include "app_state.h"
#include "app_timings.h"
#include "backend/sqlite/sqlite_manager.h"
#include "detached_task.h"
#include "document_client.h"
#include "identity_client.h"
#include "log_categories.h"
#include "platform_services.h"
#include "preferences_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace {

struct AuthValues
{
    std::optional<BaseAuthUser> user;
    std::optional<UsersRecord> record;
    quint64 recordSerial = 0; // counts the document stream's values and changes of user
    // The uids with a syncPendingEmailChange() run under way; a second call for one of them
    // returns at once.
    QSet<QString> emailChangesInFlight;
    std::optional<QString> sessionUid; // whose session the app state holds
    // Both streams are made at first use without a parent, and resetAuthForTesting() deletes them.
    AuthenticatedUserStream *userRecordStream = nullptr;
    JwtTokenStream *tokenStream = nullptr;
};

AuthValues &values()
{
    static AuthValues v; // lives for the whole process
    return v;
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// One console line: the prefix, then the error's text.
void logFailure(const char *prefix, const std::exception &error)
{
    qCInfo(lcAuth).noquote() << QString::fromUtf8(prefix) + errorText(error);
}

std::optional<QString> uidOf(const std::optional<BaseAuthUser> &user)
{
    return user ? user->uid() : std::nullopt;
}

// The session of one user ends when another user, or nobody, takes their place: the
// session's state goes back to its defaults, and after a sign-out the shared database
// replaces the user's own.
void setCurrentUser(BaseAuthUser user)
{
    std::optional<BaseAuthUser> &current = values().user;
    // Worked out before the move below replaces the former user. True for a signed-in user
    // followed by nobody; false for nobody after nobody, and for one user directly after another,
    // so the shared database is not reopened then.
    const bool signedOut = current && current->loggedIn() && !user.loggedIn();
    current = std::move(user);
    enterSessionOf(current->uid());
    if (signedOut) {
        try {
            SQLiteManager::initialize();
        } catch (const std::exception &error) {
            logFailure("Could not reopen the shared database: ", error);
        }
    }
}

QString fromRecordOrAccount(QString (UsersRecord::*fromRecord)() const,
                            std::optional<QString> (BaseAuthUser::*fromAccount)() const)
{
    if (values().record)
        return (*values().record.*fromRecord)();
    if (values().user)
        return ((*values().user).*fromAccount)().value_or(QString());
    return QString();
}

// Asks the service itself, so the answer can differ from currentUser() while a change still waits
// in the user stream's window.
std::optional<IdentityUser> sourceUser()
{
    if (!PlatformServices::hasIdentity())
        return std::nullopt;
    return PlatformServices::identity().currentUser();
}

} // namespace

void enterSessionOf(const std::optional<QString> &uid)
{
    // Two empty optionals are equal, so a first "no user" event, or a repeated one, resets
    // nothing. A repeated event for the same uid keeps the session too.
    if (values().sessionUid == uid)
        return;
    values().sessionUid = uid;
    TsAppState::instance().resetForUserChange();
}

const std::optional<BaseAuthUser> &currentUser()
{
    return values().user;
}

const std::optional<UsersRecord> &currentUserRecord()
{
    return values().record;
}

UserRecordRead::UserRecordRead() : m_stamp(values().recordSerial)
{
}

bool UserRecordRead::cache(const UsersRecord &record) const
{
    // With a stamp of 7, a snapshot passed meanwhile makes the serial 8 and the record is refused.
    // A change of user raises the serial as well, so a read begun for one user is not cached for
    // the next.
    if (values().recordSerial != m_stamp)
        return false;
    // pass() raises the serial, so while the stream exists one stamp caches at most one record.
    // Without the stream there are no listeners to tell and the cache is set directly.
    if (values().userRecordStream)
        values().userRecordStream->pass(record);
    else
        values().record = record;
    return true;
}

bool loggedIn()
{
    return values().user && values().user->loggedIn();
}

QString currentUserUid()
{
    return uidOf(values().user).value_or(QString());
}

QString currentUserEmail()
{
    return fromRecordOrAccount(&UsersRecord::email, &BaseAuthUser::email);
}

QString currentUserDisplayName()
{
    return fromRecordOrAccount(&UsersRecord::displayName, &BaseAuthUser::displayName);
}

std::optional<DocumentReference> currentUserReference()
{
    // Without this check the empty uid would go into the reference.
    if (!loggedIn())
        return std::nullopt;
    return UsersRecord::referenceFor(currentUserUid());
}

// ---- User stream ----

OrvaneUserStream::OrvaneUserStream(QObject *parent)
    : QObject(parent)
{
    m_window.setSingleShot(true);
    connect(&m_window, &QTimer::timeout, this, &OrvaneUserStream::pass);
    // An identity client must be registered before a pipeline is made; startAuthUserStreams()
    // checks that first.
    connect(&PlatformServices::identity(), &IdentityClient::authStateChanged, this, &OrvaneUserStream::onSourceEvent);
    if (const std::optional<IdentityUser> user = sourceUser())
        onSourceEvent(user);
}

void OrvaneUserStream::onSourceEvent(const std::optional<IdentityUser> &user)
{
    // Starting a running timer restarts it, so only the newest change is kept. With the default
    // hold of 1000 ms, "no user" at 0 ms and a restored user at 400 ms pass the user alone. Even a
    // wait of 0 goes through the event loop, so pass() does not run inside the client's signal.
    m_waiting = user;
    // Nobody signed in and still nobody: wait, a restored session may follow at once.
    m_window.start(!user && !loggedIn() ? appTimings().noUserEventHoldMs : 0);
}

void OrvaneUserStream::pass()
{
    // A copy, so a change that arrives while listeners run cannot alter the one being delivered.
    const std::optional<IdentityUser> user = m_waiting;
    BaseAuthUser wrapper(user);
    setCurrentUser(wrapper);
    launchDetached(syncPendingEmailChange(user), QStringLiteral("email change:"), lcAuth());
    emit userEvent(wrapper);
}

OrvaneUserStream *orvaneFirebaseUserStream(QObject *parent)
{
    return new OrvaneUserStream(parent);
}

// ---- User-document stream ----

void IdentitySourcedStream::followRegisteredIdentity()
{
    if (!PlatformServices::hasIdentity() || m_source == &PlatformServices::identity())
        return;
    // Cuts only the connections from the former client to this stream; the stream's own listeners
    // stay connected across the move.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = &PlatformServices::identity();
    connectSource(*m_source);
}

void AuthenticatedUserStream::connectSource(IdentityClient &source)
{
    m_watch.reset();
    // Lets the deferred look below tell whether a change came first. That look waits for the event
    // loop, so a caller that connects to userRecord right after authenticatedUserStream() returns
    // still gets the first value.
    m_sawSourceEvent = false;
    connect(&source, &IdentityClient::authStateChanged, this, [this](const std::optional<IdentityUser> &user) {
        m_sawSourceEvent = true;
        follow(user);
    });
    // The state at the first use, unless a change has come in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (!m_sawSourceEvent)
            follow(sourceUser());
    });
}

AuthenticatedUserStream::~AuthenticatedUserStream() = default;

void AuthenticatedUserStream::follow(const std::optional<IdentityUser> &user)
{
    // The former user's watch is destroyed before anything is passed or watched for the new one.
    m_watch.reset();
    ++values().recordSerial; // a read begun for the user before is not cached any more
    if (!user) {
        pass(std::nullopt);
        return;
    }
    // A new user starts a new run of failures, so their first failed read gets its own line.
    m_watchFailing = false;
    m_watch = UsersRecord::getDocument(
        UsersRecord::referenceFor(user->uid), this,
        [this](const UsersRecord &record) {
            // One good read ends the run: fail, fail, success, fail writes two lines.
            m_watchFailing = false;
            pass(record);
        },
        [this](const QString &reason) {
            // The watch reads on at its interval, and the last record passed stands; one
            // line for each run of failed reads. Not a warning: a new account's document
            // is written only after its first sign-in has begun to watch it.
            if (!m_watchFailing)
                qCInfo(lcAuth).noquote() << QStringLiteral("The signed-in user's document could not be read: ")
                        + reason;
            m_watchFailing = true;
        });
}

void AuthenticatedUserStream::pass(const std::optional<UsersRecord> &record)
{
    // The serial and the cache change before the signal, so a listener that calls
    // currentUserRecord() sees this record, and a UserRecordRead it makes takes the new stamp.
    ++values().recordSerial;
    values().record = record;
    emit userRecord(record);
}

AuthenticatedUserStream &authenticatedUserStream()
{
    if (!values().userRecordStream)
        values().userRecordStream = new AuthenticatedUserStream();
    values().userRecordStream->followRegisteredIdentity();
    return *values().userRecordStream;
}

// ---- ID-token stream ----

void JwtTokenStream::connectSource(IdentityClient &source)
{
    ++m_serial; // a token still on its way from the former source is dropped
    connect(&source, &IdentityClient::idTokenChanged, this, &JwtTokenStream::onTokenChanged);
}

void JwtTokenStream::onTokenChanged(const std::optional<IdentityUser> &user)
{
    // If changes 4 and 5 follow each other quickly, the fetch for 4 finds the serial at 5 and
    // emits nothing. "No user" raises it too, so a late fetch cannot report a token after a
    // sign-out.
    const quint64 serial = ++m_serial;
    if (!user) {
        emit idTokenEvent(false);
        return;
    }
    launchDetached(fetchToken(QPointer<JwtTokenStream>(this), serial), QStringLiteral("ID token:"), lcAuth());
}

// Static, with a QPointer in place of this, because the stream may be deleted while the fetch is
// suspended; the pointer is then null and nothing is emitted. A failed fetch is logged and
// reported as no token.
QCoro::Task<void> JwtTokenStream::fetchToken(QPointer<JwtTokenStream> self, quint64 serial)
{
    bool hasToken = false;
    try {
        hasToken = !(co_await PlatformServices::identity().idToken(false)).isEmpty();
    } catch (const std::exception &error) {
        logFailure("Could not fetch the ID token: ", error);
    }
    if (self && self->m_serial == serial)
        emit self->idTokenEvent(hasToken);
}

JwtTokenStream &jwtTokenStream()
{
    if (!values().tokenStream)
        values().tokenStream = new JwtTokenStream();
    values().tokenStream->followRegisteredIdentity();
    return *values().tokenStream;
}

// ---- Actions of the verify-e-mail and create-account screens ----

QCoro::Task<bool> checkEmailVerified()
{
    if (!sourceUser())
        co_return false;
    try {
        co_await PlatformServices::identity().reloadCurrentUser();
        // Read again after the wait, since the reload may have changed the account or left nobody
        // signed in.
        const std::optional<IdentityUser> user = sourceUser();
        if (!user || !user->emailVerified)
            co_return false;
        // A failure here also gives false, although the e-mail is verified by then.
        co_await PlatformServices::identity().idToken(true);
        co_return true;
    } catch (const std::exception &error) {
        logFailure("checkEmailVerified failed: ", error);
        co_return false;
    }
}

QCoro::Task<bool> sendVerificationEmail()
{
    const std::optional<IdentityUser> user = sourceUser();
    if (!user)
        co_return false;
    if (user->emailVerified)
        co_return true;
    try {
        co_await PlatformServices::identity().sendEmailVerification();
        co_return true;
    } catch (const std::exception &error) {
        logFailure("sendVerificationEmail failed: ", error);
        co_return false;
    }
}

// ---- Pending e-mail change ----

namespace {

// None means either no store or nothing stored. It serves the checks after a wait; the first read
// in syncPendingEmailChange() throws for a missing store instead, so that a line is logged.
std::optional<QString> storedRequest(const Preference<QString> &pending)
{
    if (!PlatformServices::hasPreferences())
        return std::nullopt;
    return pending.read(PlatformServices::preferences());
}

DocumentData emailField(const QString &email)
{
    return DocumentData{{QStringLiteral("email"), email}};
}

bool isNotFound(const DocumentError &error)
{
    return error.code() == QLatin1String("not-found");
}

// Throws on malformed text, which the caller logs while the request stays stored. An empty "email"
// text is returned as it is and then ignored by the caller.
QString requestedEmail(const QString &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8());
    if (!document.isObject())
        throw std::runtime_error("the stored request is not a JSON object");
    const QJsonValue email = document.object().value(QStringLiteral("email"));
    if (!email.isString())
        throw std::runtime_error("the stored request has no e-mail text");
    return email.toString();
}

} // namespace

// Claims the uid, copies the address if the account already carries it, releases the uid, then
// looks for a newer request. The user is taken by value because a reference could dangle once the
// coroutine suspends.
QCoro::Task<void> syncPendingEmailChange(std::optional<IdentityUser> user)
{
    if (!user)
        co_return;
    const QString uid = user->uid;
    // No wait lies between this check and the insert, so another run on the same thread cannot
    // slip in between.
    if (values().emailChangesInFlight.contains(uid))
        co_return;
    values().emailChangesInFlight.insert(uid);

    const Preference<QString> pending = AppPreferences::pendingEmailChange(uid);
    std::optional<QString> request;
    try {
        if (!PlatformServices::hasPreferences())
            throw std::runtime_error("no preferences store");
        request = pending.read(PlatformServices::preferences());
        if (request) {
            const QString email = requestedEmail(*request);
            const std::optional<IdentityUser> account = sourceUser();
            // The request counts as confirmed only when the same user is still signed in with a
            // verified e-mail that matches it, ignoring case. Otherwise it stays stored for a
            // later event.
            if (account && account->uid == uid && account->emailVerified && !email.isEmpty()
                && account->email.toLower() == email.toLower()) {
                try {
                    // Writes the account's own spelling of the address. A missing document has
                    // nothing to update, so the request is still removed; other document errors
                    // reach the outer catch and leave it stored.
                    co_await PlatformServices::documents().update(
                        UsersRecord::referenceFor(uid).path, emailField(account->email));
                } catch (const DocumentError &error) {
                    if (!isNotFound(error))
                        throw;
                }
                // The request may have been replaced during the update; only the text that was
                // handled is removed.
                if (storedRequest(pending) == request)
                    pending.remove(PlatformServices::preferences());
            }
        }
    } catch (const std::exception &error) {
        logFailure("Could not sync the requested email change: ", error);
    }

    // Reached after a logged failure too, or the uid would stay blocked. It must come before the
    // relaunch below, which would otherwise return at once.
    values().emailChangesInFlight.remove(uid);
    if (!request)
        co_return;
    const std::optional<QString> now = storedRequest(pending);
    const std::optional<IdentityUser> account = sourceUser();
    // Only a different text starts another run. A request that failed and is still the same waits
    // for the next user event, so a lasting failure cannot loop.
    if (now && *now != *request && account && account->uid == uid)
        launchDetached(syncPendingEmailChange(account), QStringLiteral("email change:"), lcAuth());
}

// Leaves recordSerial alone, so a UserRecordRead made earlier can still replace this record.
void setCurrentUserRecord(std::optional<UsersRecord> record)
{
    values().record = std::move(record);
}

void resetAuthForTesting()
{
    // Deleted before the assignment below, which overwrites the only pointers to them and sets the
    // serial back to 0.
    delete values().userRecordStream;
    delete values().tokenStream;
    values() = AuthValues();
}
