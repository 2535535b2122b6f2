/*
 * Stands in for the identity and document services with tables in memory, so that tests can script
 * answers and inspect what was asked. The asynchronous identity calls pass through answerLater(),
 * which brings the delay and any scripted error, and successful sign-ins end in setSignedIn(),
 * which tells listeners. Document changes end in notify(), which sends a snapshot to the watches
 * of that path. Sign-in attempts and updates are recorded before the first wait, so refused ones
 * are listed too.
 */
#include "auth_fakes.h"

#include "next_signal.h"

#include <QTimer>
#include <chrono>

#include <QCoro/QCoroTimer>

namespace {
QCoro::Task<void> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}
} // namespace

IdentityUser ScriptedIdentityClient::addAccount(const QString &email, const QString &password, const QString &uid)
{
    IdentityUser user;
    user.uid = uid;
    user.email = email;
    m_accounts.insert(uid, Account{user, password});
    return user;
}

// The user is stored before the signals go out, so a listener that asks currentUser() sees the new
// one.
void ScriptedIdentityClient::setSignedIn(const std::optional<IdentityUser> &user)
{
    m_current = user;
    emit authStateChanged(user);
    emit idTokenChanged(user);
}

void ScriptedIdentityClient::setEmailVerified(const QString &uid, bool verified)
{
    m_accounts[uid].user.emailVerified = verified;
}

QCoro::Task<void> ScriptedIdentityClient::answerLater()
{
    // At the next turn of the event loop, or, when this client goes first, at once with a
    // failure: a caller never waits for good for a client that is gone.
    auto *turn = new QTimer(this);
    turn->setSingleShot(true);
    turn->start(0);
    // The timer is a child of the client and dies with it; the empty result then leads to the
    // throw before any member is touched.
    const auto fired = co_await nextSignal(turn, &QTimer::timeout);
    if (!fired)
        throw IdentityError(QStringLiteral("cancelled"), QStringLiteral("The identity client is gone"));
    delete turn;
    if (m_nextError) {
        // Copied and cleared before the throw, so one scripted error fails one call.
        const IdentityError error = *m_nextError;
        m_nextError.reset();
        throw error;
    }
}

QCoro::Task<void> ScriptedIdentityClient::restoreSession()
{
    co_await answerLater();
    if (announcesRestoredSession)
        emit authStateChanged(m_current);
}

QCoro::Task<IdentityUser> ScriptedIdentityClient::signInWithEmailAndPassword(QString email, QString password)
{
    signInEmails.append(email);
    passwordsSent.append(password);
    co_await answerLater();
    for (const Account &account : std::as_const(m_accounts)) {
        if (account.user.email == email && account.password == password) {
            // A copy, since a listener run by setSignedIn() may change the table that the loop's
            // reference points into.
            const IdentityUser user = account.user;
            setSignedIn(user);
            co_return user;
        }
    }
    throw IdentityError(QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
}

QCoro::Task<IdentityUser> ScriptedIdentityClient::createUserWithEmailAndPassword(QString email, QString password)
{
    signInEmails.append(email);
    passwordsSent.append(password);
    co_await answerLater();
    for (const Account &account : std::as_const(m_accounts)) {
        if (account.user.email == email)
            throw IdentityError(QStringLiteral("email-already-in-use"), QStringLiteral("EMAIL_EXISTS"));
    }
    // Numbered by table size: with two accounts present, the new one is uid3.
    const IdentityUser user = addAccount(email, password, QStringLiteral("uid%1").arg(m_accounts.size() + 1));
    setSignedIn(user);
    co_return user;
}

QCoro::Task<void> ScriptedIdentityClient::sendPasswordResetEmail(QString email)
{
    resetEmails.append(email);
    co_await answerLater();
}

QCoro::Task<void> ScriptedIdentityClient::sendEmailVerification()
{
    co_await answerLater();
    ++verificationEmailsSent;
}

QCoro::Task<IdentityUser> ScriptedIdentityClient::reloadCurrentUser()
{
    co_await answerLater();
    if (!m_current)
        throw IdentityError(QStringLiteral("no-current-user"), QStringLiteral("Nobody is signed in"));
    // Picks up changes such as setEmailVerified(), which touch the table and not the current user.
    // The user must be in the table: an unknown uid yields a default-made user.
    m_current = m_accounts.value(m_current->uid).user;
    const IdentityUser user = *m_current; // co_return of a member would move out of it
    co_return user;
}

QCoro::Task<QString> ScriptedIdentityClient::idToken(bool forceRefresh)
{
    co_await answerLater();
    if (!m_current)
        throw IdentityError(QStringLiteral("no-current-user"), QStringLiteral("Nobody is signed in"));
    if (forceRefresh)
        ++forcedRefreshes;
    co_return QStringLiteral("token-of-") + m_current->uid;
}

QCoro::Task<DocumentSnapshot> MemoryDocumentClient::get(QString path)
{
    if (!answerAtOnce)
        co_await nextTurn();
    co_return snapshotOf(path);
}

QCoro::Task<void> MemoryDocumentClient::set(QString path, DocumentData data)
{
    if (!answerAtOnce)
        co_await nextTurn();
    put(path, data);
}

// Waits a turn whatever answerAtOnce says. A scripted refusal comes before the look-up and leaves
// the store as it was.
QCoro::Task<void> MemoryDocumentClient::update(QString path, DocumentData fields)
{
    updates.append({path, fields});
    co_await nextTurn();
    if (m_nextUpdateError) {
        const QString code = *m_nextUpdateError;
        m_nextUpdateError.reset();
        throw DocumentError(code, QStringLiteral("update refused: ") + code);
    }
    if (!documents.contains(path))
        throw DocumentError(QStringLiteral("not-found"), QStringLiteral("No document to update: ") + path);
    DocumentData &data = documents[path];
    // Merges by top-level key: {a:1, b:2} updated with {b:3} becomes {a:1, b:3}.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        data.insert(it.key(), it.value());
    notify(path);
}

QCoro::Task<QString> MemoryDocumentClient::create(QString collection, DocumentData data)
{
    co_await nextTurn();
    // Counts the documents of every collection: with four stored in all, the next is doc5.
    const QString path = collection + QStringLiteral("/doc%1").arg(documents.size() + 1);
    put(path, data);
    co_return path;
}

std::unique_ptr<DocumentWatch> MemoryDocumentClient::watch(QString path)
{
    auto watch = std::make_unique<DocumentWatch>();
    // The caller owns the watch, so only a guarded pointer is kept; it turns null when the watch
    // is destroyed, and notify() skips it.
    m_watches.append({path, watch.get()});
    QPointer<DocumentWatch> target = watch.get();
    // Sent on a later turn so the caller can connect first. With the watch as the timer's context,
    // destroying it cancels the call.
    QTimer::singleShot(0, watch.get(), [this, target, path] { emit target->snapshot(snapshotOf(path)); });
    return watch;
}

void MemoryDocumentClient::put(const QString &path, const DocumentData &data)
{
    documents.insert(path, data);
    notify(path);
}

DocumentSnapshot MemoryDocumentClient::snapshotOf(const QString &path) const
{
    return DocumentSnapshot{path, documents.contains(path), documents.value(path)};
}

void MemoryDocumentClient::notify(const QString &path)
{
    for (const auto &[watchedPath, watch] : std::as_const(m_watches)) {
        if (watch && watchedPath == path)
            emit watch->snapshot(snapshotOf(path));
    }
}
