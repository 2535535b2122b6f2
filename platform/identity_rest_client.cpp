/*
 * Signs users in against a REST identity service and keeps the session in memory, with a short
 * copy of it in the secret store. A request goes through post(), and replyObject() turns its
 * result into a JSON object or an IdentityError. Sign-in and restore build a local Session and
 * hand it to adopt(), which makes it current, emits both signals and lets persist() bring the
 * store into line. Other code can run during a co_await or an emit, so methods check a QPointer to
 * the client afterwards. Where an old reply could meet a newer session, they also compare
 * m_serial, which grows when a session begins or ends.
 */
#include "identity_rest_client.h"

#include "detached_task.h"
#include "http_call.h"
#include "log_categories.h"
#include "secret_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QtGlobal>

namespace {

// What a call was for; a few service codes read differently depending on it.
enum class Purpose { SignIn, Refresh, Other };

// Stands for "no verdict from the service": refreshRefused() compares with it, so a failure thrown
// with this code leaves the session in place.
const QString kNetworkFailed = QStringLiteral("network-request-failed");
const QString kNoCurrentUser = QStringLiteral("no-current-user");

IdentityError noCurrentUser()
{
    return IdentityError(kNoCurrentUser, QStringLiteral("No user is signed in."));
}

// Thrown when the client was destroyed during an await. refreshRefused() does not count its code
// "cancelled" as an answer of the service.
IdentityError clientGone()
{
    return IdentityError(QStringLiteral("cancelled"), QStringLiteral("The sign-in service was closed."));
}

// For a 2xx reply that is no JSON object or lacks a field the caller needs. In a refresh its code
// counts as an answer without a token, which ends the session.
IdentityError badReply()
{
    return IdentityError(QStringLiteral("internal-error"),
                         QStringLiteral("The sign-in service sent a reply that could not be read."));
}

// The service's error message ("CODE" or "CODE : detail") as an IdentityError.
IdentityError errorFromService(const QString &serviceMessage, Purpose purpose)
{
    // "WEAK_PASSWORD : Too short" has its separator at index 13, so the code is the first 13
    // characters and the detail starts at 16, after the three separator characters.
    const qsizetype separator = serviceMessage.indexOf(QLatin1String(" : "));
    const QString code = (separator < 0 ? serviceMessage : serviceMessage.left(separator)).trimmed();
    const QString detail = separator < 0 ? QString() : serviceMessage.mid(separator + 3).trimmed();
    const QString badCredential =
        QStringLiteral("The supplied auth credential is incorrect, malformed or has expired.");
    const QString staleToken =
        QStringLiteral("The user's credential is no longer valid. The user must sign in again.");

    struct Mapping
    {
        const char *serviceCode;
        const char *code;
        QString message;
    };
    // Codes are compared whole. The right-hand codes are used in this code too: isStaleIdToken()
    // looks for "user-token-expired" and "invalid-user-token", so renaming them here alone would
    // stop callWithIdToken() from trying again.
    const Mapping table[] = {
        {"EMAIL_EXISTS", "email-already-in-use", QStringLiteral("The email address is already in use by another account.")},
        {"INVALID_LOGIN_CREDENTIALS", "INVALID_LOGIN_CREDENTIALS", badCredential},
        {"INVALID_PASSWORD", "invalid-credential", badCredential},
        {"USER_DISABLED", "user-disabled", QStringLiteral("The user account has been disabled by an administrator.")},
        {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests",
         QStringLiteral("Access to this account has been temporarily disabled due to many failed attempts. "
                        "Try again later.")},
        {"WEAK_PASSWORD", "weak-password", QStringLiteral("The password must be 6 characters long or more.")},
        {"INVALID_EMAIL", "invalid-email", QStringLiteral("The email address is badly formatted.")},
        {"MISSING_EMAIL", "missing-email", QStringLiteral("An email address must be provided.")},
        {"MISSING_PASSWORD", "missing-password", QStringLiteral("A password must be provided.")},
        {"OPERATION_NOT_ALLOWED", "operation-not-allowed",
         QStringLiteral("This sign-in method is not enabled for the project.")},
        {"TOKEN_EXPIRED", "user-token-expired", staleToken},
        {"INVALID_ID_TOKEN", "invalid-user-token", staleToken},
        {"INVALID_REFRESH_TOKEN", "invalid-user-token", staleToken},
        {"USER_NOT_FOUND", "user-not-found",
         QStringLiteral("There is no user record corresponding to this identifier. The user may have been deleted.")},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login",
         QStringLiteral("This operation is sensitive and requires recent authentication. Sign in again.")},
        {"API_KEY_INVALID", "invalid-api-key", QStringLiteral("The project's client key is not valid.")},
    };

    // In a sign-in an unknown address reads exactly like INVALID_PASSWORD, so the error does not
    // tell whether the address has an account. For other calls, such as a password reset, it is
    // reported as "user-not-found".
    if (code == QLatin1String("EMAIL_NOT_FOUND")) {
        if (purpose == Purpose::SignIn)
            return IdentityError(QStringLiteral("invalid-credential"), badCredential);
        return IdentityError(QStringLiteral("user-not-found"),
                             QStringLiteral("There is no user record corresponding to this email address."));
    }
    // Here the service sends a sentence instead of a code, and its end may vary, so the start is
    // compared and the table cannot hold it.
    if (code.startsWith(QLatin1String("API key not valid")))
        return IdentityError(QStringLiteral("invalid-api-key"), QStringLiteral("The project's client key is not valid."));
    for (const Mapping &entry : table) {
        if (code == QLatin1String(entry.serviceCode)) {
            QString message = entry.message;
            // A weak password is the one table entry where the service's detail replaces the fixed
            // text, since it can name the rule that was broken. "Too short" is shown as "Too
            // short.".
            if (code == QLatin1String("WEAK_PASSWORD") && !detail.isEmpty())
                message = detail.endsWith(QLatin1Char('.')) ? detail : detail + QLatin1Char('.');
            return IdentityError(QString::fromLatin1(entry.code), message);
        }
    }
    // Unknown: the service's code in kebab case, and its detail when it gave one.
    QString kebab = code.toLower();
    // "QUOTA_EXCEEDED" becomes "quota-exceeded". A run of other characters becomes one hyphen, so
    // "SOME_CODE (x)" ends as "some-code-x-".
    kebab.replace(QLatin1Char('_'), QLatin1Char('-'));
    static const QRegularExpression notKebab(QStringLiteral("[^a-z0-9-]+"));
    kebab.replace(notKebab, QStringLiteral("-"));
    // A message such as " : detail" has nothing before its separator and leaves no code at all.
    if (kebab.isEmpty())
        kebab = QStringLiteral("internal-error");
    return IdentityError(kebab, detail.isEmpty()
                                    ? QStringLiteral("The sign-in service refused the request (%1).").arg(kebab)
                                    : detail);
}

// Turns one exchange into the reply object, or throws the matching IdentityError.
QJsonObject replyObject(const HttpExchange &exchange, Purpose purpose)
{
    // An exchange that did not finish is a network failure even when its status is known, so a
    // refresh that timed out, was too large or was abandoned does not end the session.
    switch (exchange.outcome) {
    case HttpExchange::Outcome::TimedOut:
        throw IdentityError(kNetworkFailed, QStringLiteral("The sign-in service did not answer in time."));
    case HttpExchange::Outcome::NetworkError:
    case HttpExchange::Outcome::TooLarge:
    case HttpExchange::Outcome::Abandoned:
        throw IdentityError(kNetworkFailed, QStringLiteral("A network error (such as timeout, interrupted "
                                                           "connection or unreachable host) has occurred."));
    case HttpExchange::Outcome::Finished:
        break;
    }
    // Parsed before the status is looked at, because failing replies carry JSON as well. A body
    // that is not JSON gives an empty document, which is an error only for a 2xx status.
    const QJsonDocument doc = QJsonDocument::fromJson(exchange.body);
    if (exchange.ok()) {
        if (!doc.isObject())
            throw badReply();
        return doc.object();
    }
    // A failing token service is not a verdict on the token: the session is kept, as off line.
    if (purpose == Purpose::Refresh && exchange.status >= 500)
        throw IdentityError(kNetworkFailed,
                            QStringLiteral("The token service answered with HTTP %1.").arg(exchange.status));
    // A missing level gives an empty object or an undefined value, so the chain needs no checks
    // between its steps. {"error":{"message":"EMAIL_EXISTS"}} gives "EMAIL_EXISTS".
    const QJsonValue message = doc.object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    if (exchange.status >= 400 && message.isString() && !message.toString().trimmed().isEmpty())
        throw errorFromService(message.toString(), purpose);
    // Reached by a 4xx or 5xx without a readable message and also by a 3xx, since redirects are
    // not followed.
    throw IdentityError(QStringLiteral("internal-error"),
                        QStringLiteral("The sign-in service answered with HTTP %1.").arg(exchange.status));
}

// A base path "/api//" and the name "token" give "/api/v1/token". A query or fragment of the base
// is replaced or dropped, and the key is percent-encoded so that a character such as "&" in it
// cannot start another parameter.
QUrl endpointUrl(const QUrl &base, const QString &apiKey, const QString &name)
{
    QUrl url = base;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1/") + name);
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(apiKey)));
    url.setFragment(QString());
    return url;
}

// The parameters are taken by value because the coroutine outlives the caller's temporaries once
// it is suspended.
QCoro::Task<QJsonObject> post(IdentityRestClient::Endpoint endpoint, QUrl base, QString name, QByteArray contentType,
                              QByteArray body, Purpose purpose)
{
    const QUrl url = endpointUrl(base, endpoint.apiKey, name);
    // Tested before sending, so that a forbidden address gets its own error code; send() would
    // report it as a NetworkError, which reads like being off line.
    if (!isPermittedServiceUrl(url))
        throw IdentityError(QStringLiteral("invalid-service-url"),
                            QStringLiteral("The sign-in service must be reached over https."));
    // The temporary HttpCall lives until the whole expression ends, thus until the reply is in. No
    // owner is set, so the request goes on when the client is destroyed, and the callers must
    // check for that afterwards.
    const HttpExchange exchange =
        co_await HttpCall("POST", url).header("Content-Type", contentType).body(body).timeout(endpoint.timeout).send();
    co_return replyObject(exchange, purpose);
}

QCoro::Task<QJsonObject> postAccounts(IdentityRestClient::Endpoint endpoint, QString method, QJsonObject body,
                                      Purpose purpose = Purpose::Other)
{
    // Copied out first: the order in which arguments are evaluated is not fixed, so endpoint.base
    // beside std::move(endpoint) could be read after the move.
    const QUrl base = endpoint.base;
    co_return co_await post(std::move(endpoint), base, QStringLiteral("accounts:") + method, "application/json",
                            QJsonDocument(body).toJson(QJsonDocument::Compact), purpose);
}

QCoro::Task<QJsonObject> postRefresh(IdentityRestClient::Endpoint endpoint, QString refreshToken)
{
    // A "+", "&" or "=" in the token would change its meaning in a form body, hence the
    // percent-encoding.
    const QByteArray form = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refreshToken);
    const QUrl base = endpoint.tokenBase;
    co_return co_await post(std::move(endpoint), base, QStringLiteral("token"), "application/x-www-form-urlencoded",
                            form, Purpose::Refresh);
}

// Accepts the lifetime as a string or as a number: "1800" and 1800 both give half an hour from
// now. A missing, unreadable, zero or negative value counts as one hour. The time is in UTC, like
// the clock idToken() compares it with.
QDateTime expiryFrom(const QJsonValue &expiresIn)
{
    qint64 seconds = expiresIn.isString() ? expiresIn.toString().toLongLong() : qint64(expiresIn.toDouble());
    if (seconds <= 0)
        seconds = 3600;
    return QDateTime::currentDateTimeUtc().addSecs(seconds);
}

// A missing field and one that is not a string both give an empty string, which the callers treat
// as absent.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Fills `user` from an accounts:lookup reply; false when the reply names no user.
bool applyLookup(const QJsonObject &reply, IdentityUser &user)
{
    // first() of an empty or missing array gives an undefined value, so the uid comes out empty
    // and the reply is rejected below.
    const QJsonObject account = reply.value(QStringLiteral("users")).toArray().first().toObject();
    const QString uid = text(account, "localId");
    // A user whose uid is already known accepts only a record with the same uid. The test comes
    // before the first assignment, so `user` is unchanged when false is returned.
    if (uid.isEmpty() || (!user.uid.isEmpty() && uid != user.uid))
        return false;
    user.uid = uid;
    user.email = text(account, "email");
    user.displayName = text(account, "displayName");
    user.photoUrl = text(account, "photoUrl");
    user.phoneNumber = text(account, "phoneNumber");
    user.emailVerified = account.value(QStringLiteral("emailVerified")).toBool();
    // Cleared first because `user` may carry the list of an earlier lookup, which would otherwise
    // be kept in front of the new entries.
    user.providerEmails.clear();
    for (const QJsonValue &provider : account.value(QStringLiteral("providerUserInfo")).toArray()) {
        const QString email = provider.toObject().value(QStringLiteral("email")).toString();
        if (!email.isEmpty())
            user.providerEmails.append(email);
    }
    return true;
}

QJsonObject tokenBody(const QString &idToken)
{
    QJsonObject body;
    body.insert(QStringLiteral("idToken"), idToken);
    return body;
}

// Whether a failed refresh was the token service's answer (the refresh token is of no
// further use, or the service does not know the call) rather than no answer at all.
bool refreshRefused(const QString &code)
{
    // "user-token-expired" gives true and costs the user the session. An HTTP 503 gives false,
    // because replyObject() reports it as kNetworkFailed during a refresh.
    return code != kNetworkFailed && code != QLatin1String("cancelled");
}

// The codes for which callWithIdToken() fetches a new ID token and tries once more.
bool isStaleIdToken(const QString &code)
{
    return code == QLatin1String("user-token-expired") || code == QLatin1String("invalid-user-token");
}

// The ID token is left out, so a restored session must refresh before its first call. QJsonObject
// keeps its keys sorted, so equal sessions give equal bytes and persist() can compare blobs. An
// empty result stands for "no session".
QByteArray sessionBlob(const std::optional<IdentityUser> &user, const QString &refreshToken)
{
    if (!user)
        return {};
    const QJsonObject blob{{QStringLiteral("refreshToken"), refreshToken},
                           {QStringLiteral("uid"), user->uid},
                           {QStringLiteral("email"), user->email},
                           {QStringLiteral("displayName"), user->displayName}};
    return QJsonDocument(blob).toJson(QJsonDocument::Compact);
}

} // namespace

// `secrets` may be null: nothing is then read or stored, and a session lasts no longer than this
// object.
IdentityRestClient::IdentityRestClient(const AppConfig &config, SecretStore *secrets, std::chrono::milliseconds timeout,
                                       QObject *parent)
    : IdentityClient(parent)
    , m_baseUrl(config.identityBaseUrl)
    , m_tokenBaseUrl(config.tokenBaseUrl)
    , m_apiKey(config.apiKey)
    , m_projectId(config.projectId)
    , m_secrets(secrets)
    , m_timeout(timeout)
{
}

// The project is part of the key, so sessions of two projects in one store do not overwrite each
// other: "demo" gives "identity-session/demo".
QString IdentityRestClient::sessionKey(const QString &projectId)
{
    return QStringLiteral("identity-session/") + projectId;
}

std::optional<IdentityUser> IdentityRestClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

QCoro::Task<IdentityUser> IdentityRestClient::signInWithEmailAndPassword(QString email, QString password)
{
    return signInWith(QStringLiteral("signInWithPassword"), std::move(email), std::move(password));
}

QCoro::Task<IdentityUser> IdentityRestClient::createUserWithEmailAndPassword(QString email, QString password)
{
    return signInWith(QStringLiteral("signUp"), std::move(email), std::move(password));
}

// Everything is collected in a local Session that becomes current only in adopt(), so a failed
// sign-in leaves an earlier session as it was.
QCoro::Task<IdentityUser> IdentityRestClient::signInWith(QString method, QString email, QString password)
{
    QPointer<IdentityRestClient> self(this);
    // Held in the coroutine, because the lookup after the first await must not depend on the
    // client still being there.
    const Endpoint target = endpoint();
    QJsonObject request;
    request.insert(QStringLiteral("email"), email);
    request.insert(QStringLiteral("password"), password);
    request.insert(QStringLiteral("returnSecureToken"), true);
    const QJsonObject reply = co_await postAccounts(target, method, request, Purpose::SignIn);
    Session session;
    session.idToken = text(reply, "idToken");
    session.refreshToken = text(reply, "refreshToken");
    session.idTokenExpiry = expiryFrom(reply.value(QStringLiteral("expiresIn")));
    session.user.uid = text(reply, "localId");
    session.user.email = text(reply, "email");
    session.user.displayName = text(reply, "displayName");
    // Each of the three is needed later: the ID token for calls, the refresh token for renewing
    // it, and the uid to check that later replies concern the same user.
    if (session.idToken.isEmpty() || session.refreshToken.isEmpty() || session.user.uid.isEmpty())
        throw badReply();

    // The sign-in reply says nothing about verification; the account record does.
    bool lookedUp = false;
    try {
        const QJsonObject account = co_await postAccounts(target, QStringLiteral("lookup"), tokenBody(session.idToken));
        lookedUp = applyLookup(account, session.user);
    } catch (const IdentityError &) {
        lookedUp = false; // the user is signed in all the same; a reload reads it later
    }
    // Without the account record the sign-in address stands in for the provider addresses. After a
    // successful lookup an empty list is left empty.
    if (!lookedUp && session.user.providerEmails.isEmpty() && !session.user.email.isEmpty())
        session.user.providerEmails = {session.user.email};
    if (!self)
        throw clientGone();
    // Copied before the session is moved into adopt(), since the caller still gets the user.
    const IdentityUser user = session.user;
    co_await self->adopt(std::move(session));
    co_return user;
}

QCoro::Task<void> IdentityRestClient::adopt(Session session)
{
    QPointer<IdentityRestClient> self(this);
    // Raised before the session is replaced and the signals go out, so that a refresh, reload or
    // restore still waiting for its reply finds another serial and drops its result.
    ++m_serial;
    m_session = std::move(session);
    // A copy, because a slot of the first signal may sign out, which clears m_session, or destroy
    // the client before the second signal.
    const IdentityUser user = m_session->user;
    emit authStateChanged(user);
    if (self)
        emit idTokenChanged(user);
    if (self)
        co_await self->persist();
}

// Store failures are logged and not passed on, so a sign-in still succeeds when its session cannot
// be saved.
QCoro::Task<void> IdentityRestClient::persist()
{
    QPointer<IdentityRestClient> self(this);
    try {
        // Loops until the store holds what memory holds: a sign-out during a write is
        // followed by a removal.
        while (self && self->m_secrets) {
            const QByteArray blob = self->m_session ? sessionBlob(self->m_session->user, self->m_session->refreshToken)
                                                    : QByteArray();
            // m_storedBlob has three states: no value means the store's content is unknown, empty
            // bytes mean nothing is stored, and other bytes are the content last read or written.
            // With no value the store is always called.
            if (self->m_storedBlob && *self->m_storedBlob == blob)
                co_return;
            SecretStore *store = self->m_secrets;
            const QString key = sessionKey(self->m_projectId);
            // Two awaits in one conditional expression miscompile with g++ 12: keep them apart.
            bool stored = false;
            if (blob.isEmpty())
                stored = co_await store->remove(key);
            else
                stored = co_await store->write(key, QString::fromUtf8(blob));
            if (!self)
                co_return;
            if (!stored) {
                // After a failure the store's content is unknown, so the next persist() tries
                // again. The warning appears once per client, as std::exchange sets the flag while
                // testing it.
                self->m_storedBlob.reset();
                if (!blob.isEmpty() && !std::exchange(self->m_warnedUnsaved, true))
                    qCWarning(lcAuth, "Identity: the secret store is not available; the sign-in will not be kept after the "
                                     "app closes.");
                co_return;
            }
            // This records what was written, not what memory holds by now. The next pass builds
            // the blob again and returns if nothing changed during the write.
            self->m_storedBlob = blob;
        }
    } catch (const std::exception &error) {
        qCWarning(lcAuth, "Identity: the secret store failed: %s", error.what());
    }
}

void IdentityRestClient::endSession()
{
    ++m_serial;
    // Cleared before the signals, so that a slot calling currentUser() already finds nobody.
    m_session.reset();
    QPointer<IdentityRestClient> self(this);
    emit authStateChanged(std::nullopt);
    if (self)
        emit idTokenChanged(std::nullopt);
    // endSession() is no coroutine and cannot wait, so signOut() may return before the stored
    // session is removed.
    if (self)
        launchDetached(persist(), QStringLiteral("sign-out:"), lcAuth()); // it logs its own failures
}

void IdentityRestClient::endRefusedSession(const QString &code)
{
    qCWarning(lcAuth, "Identity: the token service refused the session's refresh (%s); the user is signed out.",
              qPrintable(code));
    endSession();
}

void IdentityRestClient::signOut()
{
    endSession();
}

QCoro::Task<void> IdentityRestClient::restoreSession()
{
    QPointer<IdentityRestClient> self(this);
    // Taken before the first await, so a sign-in or sign-out that happens during the read, the
    // refresh or the lookup wins over the restore.
    const quint64 serial = m_serial;
    std::optional<QString> stored;
    if (m_secrets)
        stored = co_await m_secrets->read(sessionKey(m_projectId));
    if (!self)
        co_return;

    // No entry or unreadable JSON gives an empty object and thus empty fields. The refresh is then
    // skipped and the method ends by announcing that nobody is signed in.
    const QJsonObject blob = stored ? QJsonDocument::fromJson(stored->toUtf8()).object() : QJsonObject();
    Session session;
    session.refreshToken = text(blob, "refreshToken");
    session.user.uid = text(blob, "uid");
    session.user.email = text(blob, "email");
    session.user.displayName = text(blob, "displayName");

    bool restored = false;
    if (!session.refreshToken.isEmpty() && !session.user.uid.isEmpty()) {
        const Endpoint target = self->endpoint();
        bool refreshed = false;
        QString failure;
        try {
            const QJsonObject reply = co_await postRefresh(target, session.refreshToken);
            // A token for another uid is as useless as none: the failure set here counts as a
            // refusal, so the session is not restored.
            if (text(reply, "user_id") != session.user.uid || text(reply, "id_token").isEmpty()) {
                failure = QStringLiteral("invalid-user-token");
            } else {
                session.idToken = text(reply, "id_token");
                session.idTokenExpiry = expiryFrom(reply.value(QStringLiteral("expires_in")));
                // The service may replace the refresh token; if it sends none, the remembered one
                // stays in use.
                if (!text(reply, "refresh_token").isEmpty())
                    session.refreshToken = text(reply, "refresh_token");
                refreshed = true;
            }
        } catch (const IdentityError &error) {
            failure = error.code();
        }
        if (refreshed) {
            try {
                const QJsonObject account =
                    co_await postAccounts(target, QStringLiteral("lookup"), tokenBody(session.idToken));
                // The result can be ignored: when the reply names no user or another uid, the
                // remembered profile stays untouched.
                applyLookup(account, session.user);
            } catch (const IdentityError &) {
                // keep the remembered profile; a reload reads the account later
            }
        }
        // Off line (or while the service is failing) the remembered user comes back
        // without an ID token; the first call that needs one refreshes it. Any answer
        // of the token service that is not a token ends the session.
        restored = refreshed || !refreshRefused(failure);
        if (!restored)
            qCWarning(lcAuth,
                      "Identity: the token service refused the remembered session (%s); the user is signed out.",
                      qPrintable(failure));
    }
    if (!self || self->m_serial != serial)
        co_return; // a sign-in or sign-out happened meanwhile and has told everyone
    // Tells persist() what the store holds: an unchanged session needs no write, and a refused one
    // differs from empty bytes and is removed. When nothing was read, the content counts as
    // unknown.
    if (stored)
        self->m_storedBlob = stored->toUtf8();
    else if (self->m_secrets)
        self->m_storedBlob.reset();
    if (restored) {
        // The stored blob has no provider addresses, so they are missing unless the lookup
        // supplied them.
        if (session.user.providerEmails.isEmpty() && !session.user.email.isEmpty())
            session.user.providerEmails = {session.user.email};
        co_await self->adopt(std::move(session));
        co_return;
    }
    // The end for a missing or refused session. The signals go out here too, because listeners
    // wait for a first event even when nobody is signed in.
    ++self->m_serial;
    self->m_session.reset();
    emit self->authStateChanged(std::nullopt);
    if (self)
        emit self->idTokenChanged(std::nullopt);
    if (self && stored)
        co_await self->persist(); // forget a session that the service refused
}

QCoro::Task<QString> IdentityRestClient::idToken(bool forceRefresh)
{
    QPointer<IdentityRestClient> self(this);
    if (!m_session)
        throw noCurrentUser();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A token counts as expired kRefreshMargin early, so that it does not run out on its way. With
    // a margin of 60 seconds, 61 seconds left would return it and 60 would refresh it. After an
    // off-line restore the token is empty and a refresh follows.
    if (!forceRefresh && !m_session->idToken.isEmpty() && m_session->idTokenExpiry.isValid()
        && now.secsTo(m_session->idTokenExpiry) > kRefreshMargin.count())
        co_return QString(m_session->idToken); // a copy: co_return of a member would move from it

    const quint64 serial = m_serial;
    const QString uid = m_session->user.uid;
    QJsonObject reply;
    try {
        reply = co_await postRefresh(endpoint(), m_session->refreshToken);
    } catch (const IdentityError &error) {
        // The serial must match, or the refusal of an old refresh token would sign out a user who
        // has signed in since. The caller gets the error in either case.
        if (self && self->m_serial == serial && refreshRefused(error.code()))
            self->endRefusedSession(error.code());
        throw;
    }
    if (!self || self->m_serial != serial || !self->m_session)
        throw noCurrentUser(); // signed out (or another user signed in) meanwhile
    // The same test as in restoreSession(): an answer without a token for this uid ends the
    // session instead of leaving it with a token of unclear ownership.
    if (text(reply, "user_id") != uid || text(reply, "id_token").isEmpty()) {
        self->endRefusedSession(QStringLiteral("internal-error"));
        throw badReply();
    }
    Session &session = *self->m_session;
    session.idToken = text(reply, "id_token");
    session.idTokenExpiry = expiryFrom(reply.value(QStringLiteral("expires_in")));
    if (!text(reply, "refresh_token").isEmpty())
        session.refreshToken = text(reply, "refresh_token");
    // Copied before the signal, because a slot may end the session and leave the `session`
    // reference dangling.
    const QString token = session.idToken;
    emit self->idTokenChanged(session.user);
    // Keeps a replaced refresh token for the next start. If it did not change, persist() finds
    // equal bytes and writes nothing.
    if (self)
        co_await self->persist();
    co_return token;
}

QCoro::Task<QJsonObject> IdentityRestClient::callWithIdToken(QString method, QJsonObject body)
{
    QPointer<IdentityRestClient> self(this);
    // At most two passes. If the cached token is answered with TOKEN_EXPIRED, the second pass
    // forces a refresh and sends the call again; a second stale answer, or any other error, goes
    // to the caller.
    for (int attempt = 0;; ++attempt) {
        if (!self)
            throw clientGone();
        // Fetched before idToken(), since the client may be gone when that returns.
        const Endpoint target = self->endpoint();
        // On the second pass insert() overwrites the old token. This line is outside the try
        // block, so a failed refresh is not tried again.
        body.insert(QStringLiteral("idToken"), co_await self->idToken(attempt > 0));
        bool stale = false;
        try {
            co_return co_await postAccounts(target, method, body);
        } catch (const IdentityError &error) {
            stale = isStaleIdToken(error.code());
            if (!stale || attempt > 0)
                throw;
        }
    }
}

// Needs no session and sends no ID token. With the default purpose an unknown address is reported
// as "user-not-found", unlike in a sign-in.
QCoro::Task<void> IdentityRestClient::sendPasswordResetEmail(QString email)
{
    QJsonObject request;
    request.insert(QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET"));
    request.insert(QStringLiteral("email"), email);
    co_await postAccounts(endpoint(), QStringLiteral("sendOobCode"), request);
}

// Uses the same service method as the password reset; requestType makes the difference, and the ID
// token names the user instead of an address.
QCoro::Task<void> IdentityRestClient::sendEmailVerification()
{
    QJsonObject request;
    request.insert(QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL"));
    co_await callWithIdToken(QStringLiteral("sendOobCode"), request);
}

QCoro::Task<IdentityUser> IdentityRestClient::reloadCurrentUser()
{
    QPointer<IdentityRestClient> self(this);
    if (!m_session)
        throw noCurrentUser();
    const quint64 serial = m_serial;
    // Works on a copy whose uid is set, so applyLookup() rejects a record of another user and the
    // session changes only after a good reply.
    IdentityUser user = m_session->user;
    const QJsonObject reply = co_await callWithIdToken(QStringLiteral("lookup"), QJsonObject());
    // A token refresh inside callWithIdToken() leaves the serial alone, so a mismatch means that
    // the session ended or was replaced, and the reply is dropped.
    if (!self || self->m_serial != serial || !self->m_session)
        throw noCurrentUser();
    if (!applyLookup(reply, user))
        throw badReply();
    // No signal is emitted for the new profile; the caller learns of it from the returned user,
    // other code from currentUser().
    self->m_session->user = user;
    co_await self->persist();
    co_return user;
}
