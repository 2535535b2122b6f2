/*
 * Imitates an e-mail and password sign-in service over HTTP, keeping its accounts in memory.
 * handle() serves the account calls and the mailed links, handleTokenCall() the refresh calls;
 * account calls pass the key check, are parsed as JSON and are then sent on by method name.
 * m_accounts, keyed by uid, is the central table: m_uidByEmail, m_idTokens, m_refreshTokens and
 * m_codes lead to it by uid, so code that follows them checks that the account is still there.
 * Tokens are random strings that mean nothing outside these tables. The public account methods
 * change the same tables directly, without a request.
 */
#include "identity_service.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cstdio>

namespace fakecloud {

namespace {

// The status goes out twice, as the HTTP status and as "code" in the body. Only 403 gets the
// reason "forbidden" and a "status" member; the others, 404 included, say "invalid".
ReplyScript error(const QString &message, int status = 400)
{
    const bool forbidden = status == 403;
    const QJsonObject detail{{QStringLiteral("message"), message},
                             {QStringLiteral("domain"), QStringLiteral("global")},
                             {QStringLiteral("reason"), forbidden ? QStringLiteral("forbidden") : QStringLiteral("invalid")}};
    QJsonObject body{{QStringLiteral("code"), status},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("errors"), QJsonArray{detail}}};
    if (forbidden)
        body.insert(QStringLiteral("status"), QStringLiteral("PERMISSION_DENIED"));
    return ReplyScript::json(status, {{QStringLiteral("error"), body}});
}

// The length is in random bytes, not characters: 18 bytes give 24 characters, 32 give 43. The
// URL-safe alphabet without padding lets a token stand in a link or form unescaped.
QString randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The result is compared with stored hashes, so a change to the digest, the 2000 rounds or the
// 32-byte length makes existing password hashes stop matching.
QByteArray hashPassword(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 2000, 32);
}

bool looksLikeEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+\\z"));
    return pattern.match(email).hasMatch();
}

QUrlQuery queryOf(const HttpRequest &request)
{
    // Reads the target, since the request's path has already lost its query. Without a "?" the
    // result is an empty query, and lookups in it give empty strings.
    const qsizetype mark = request.target.indexOf('?');
    return QUrlQuery(mark < 0 ? QString() : QString::fromLatin1(request.target.mid(mark + 1)));
}

// Gives an empty string for a missing field, so callers can't tell it from one sent empty.
QString formValue(const QUrlQuery &form, const QString &name)
{
    QString value = form.queryItemValue(name, QUrl::FullyDecoded);
    return value;
}

// Form bodies write spaces as '+'.
QUrlQuery formBody(const QByteArray &body)
{
    // The replacement comes before percent-decoding, so an encoded plus survives: "a+b%2B" becomes
    // "a b%2B" here and "a b+" in formValue().
    QByteArray plain = body;
    plain.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(plain));
}

// The title is escaped here, but bodyHtml goes in as markup, so callers escape the values they put
// into it. Passing both to one arg() call keeps a "%1" or "%2" inside the title from being
// replaced.
ReplyScript page(int status, const QString &title, const QString &bodyHtml)
{
    const QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body><h1>%1</h1>%2</body></html>")
                             .arg(title.toHtmlEscaped(), bodyHtml);
    return ReplyScript::full(status, "text/html; charset=utf-8", html.toUtf8());
}

} // namespace

// The default mailer prints the link instead of sending it, so a developer can open it from the
// console. The flush makes it appear at once even when the output is buffered.
IdentityService::IdentityService(QString apiKey)
    : m_apiKey(std::move(apiKey))
    , m_mailer([](const OobMessage &message) {
        const char *what = message.requestType == QLatin1String("VERIFY_EMAIL") ? "Verification" : "Password reset";
        std::printf("[identity] %s e-mail for %s: %s\n", what, qPrintable(message.email), qPrintable(message.link));
        std::fflush(stdout);
    })
{
}

ReplyScript IdentityService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    // Mailed links are opened in a browser and carry a code but no key, so this path is handled
    // before the POST and key checks.
    if (subPath == "/oob")
        return oob(request, subPath);
    if (!subPath.startsWith("/v1/accounts:"))
        return error(QStringLiteral("NOT_FOUND"), 404);
    if (request.method != "POST")
        return error(QStringLiteral("METHOD_NOT_ALLOWED"), 405);
    if (auto refusal = refuseKey(request))
        return *refusal;
    // For "/v1/accounts:signUp", mid(4) drops "/v1/" and leaves "accounts:signUp" as the counter's
    // name; mid(9) then leaves "signUp". Unknown methods are counted too, while calls refused
    // above are not.
    const QString name = QString::fromLatin1(subPath.mid(4));
    m_calls[name] += 1;
    return accounts(request, name.mid(9));
}

ReplyScript IdentityService::handleTokenCall(const HttpRequest &request, const QByteArray &subPath)
{
    if (subPath != "/v1/token")
        return error(QStringLiteral("NOT_FOUND"), 404);
    if (request.method != "POST")
        return error(QStringLiteral("METHOD_NOT_ALLOWED"), 405);
    if (auto refusal = refuseKey(request))
        return *refusal;
    // Counted once the key is accepted, whether or not the refresh then succeeds.
    m_calls[QStringLiteral("token")] += 1;
    return refresh(request);
}

// Returns the error reply to send, or no value when the call may go on. A missing key gives 403
// and a wrong one 400.
std::optional<ReplyScript> IdentityService::refuseKey(const HttpRequest &request) const
{
    const QString key = queryOf(request).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    if (key.isEmpty())
        return error(QStringLiteral("The request is missing a valid API key."), 403);
    // With no key configured, any non-empty key is accepted.
    if (!m_apiKey.isEmpty() && key != m_apiKey)
        return error(QStringLiteral("API key not valid. Please pass a valid API key."));
    return std::nullopt;
}

// The body must be a JSON object even for an unknown method, because parsing comes first: bad JSON
// gives 400 before the 404 below can be reached.
ReplyScript IdentityService::accounts(const HttpRequest &request, const QString &method)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return error(QStringLiteral("INVALID_JSON_PAYLOAD"));
    const QJsonObject body = doc.object();
    if (method == QLatin1String("signUp"))
        return signIn(body, true);
    if (method == QLatin1String("signInWithPassword"))
        return signIn(body, false);
    if (method == QLatin1String("sendOobCode"))
        return sendOobCode(request, body);
    if (method == QLatin1String("lookup"))
        return lookup(body);
    return error(QStringLiteral("NOT_FOUND"), 404);
}

// Serves both signUp and signInWithPassword, which share the field checks. Their order decides
// which error is sent when several fields are wrong: the e-mail is judged before the password.
ReplyScript IdentityService::signIn(const QJsonObject &body, bool create)
{
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty())
        return error(QStringLiteral("MISSING_EMAIL"));
    if (!looksLikeEmail(email))
        return error(QStringLiteral("INVALID_EMAIL"));
    if (password.isEmpty())
        return error(QStringLiteral("MISSING_PASSWORD"));

    if (create) {
        if (password.size() < 6)
            return error(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
        // addAccount() returns an empty uid when the address is taken. The length check comes
        // first, so a short password for a taken address gives WEAK_PASSWORD, not EMAIL_EXISTS.
        const QString uid = addAccount(email, password);
        if (uid.isEmpty())
            return error(QStringLiteral("EMAIL_EXISTS"));
        QJsonObject reply = issueTokens(m_accounts[uid]);
        reply.insert(QStringLiteral("kind"), QStringLiteral("identitytoolkit#SignupNewUserResponse"));
        return ReplyScript::json(200, reply);
    }

    // With enumeration protection on, an unknown address and a wrong password give the same error,
    // so the reply doesn't reveal whether the account exists.
    Account *account = findByEmail(email);
    if (!account)
        return error(m_enumerationProtection ? QStringLiteral("INVALID_LOGIN_CREDENTIALS")
                                             : QStringLiteral("EMAIL_NOT_FOUND"));
    if (hashPassword(password, account->salt) != account->passwordHash)
        return error(m_enumerationProtection ? QStringLiteral("INVALID_LOGIN_CREDENTIALS")
                                             : QStringLiteral("INVALID_PASSWORD"));
    // Checked after the password, so only a caller who knows the password learns that the account
    // is disabled.
    if (account->disabled)
        return error(QStringLiteral("USER_DISABLED"));
    // The pointer leads into m_accounts, so this changes the stored account and shows up in a
    // later lookup.
    account->lastLoginAtMs = QDateTime::currentMSecsSinceEpoch();
    QJsonObject reply = issueTokens(*account);
    reply.insert(QStringLiteral("kind"), QStringLiteral("identitytoolkit#VerifyPasswordResponse"));
    if (!account->displayName.isEmpty())
        reply.insert(QStringLiteral("displayName"), account->displayName);
    reply.insert(QStringLiteral("registered"), true);
    return ReplyScript::json(200, reply);
}

ReplyScript IdentityService::sendOobCode(const HttpRequest &request, const QJsonObject &body)
{
    const QString requestType = body.value(QStringLiteral("requestType")).toString();
    OobMessage message;
    message.requestType = requestType;
    // Stays empty when there is no account to write to, which then skips the code and the message.
    QString uid;
    if (requestType == QLatin1String("VERIFY_EMAIL")) {
        QString errorCode;
        // A verification message goes to the address of the token's account; an "email" in the
        // body is not read.
        Account *account = findByIdToken(body.value(QStringLiteral("idToken")).toString(), &errorCode);
        if (!account)
            return error(errorCode);
        uid = account->uid;
        message.email = account->email;
    } else if (requestType == QLatin1String("PASSWORD_RESET")) {
        message.email = body.value(QStringLiteral("email")).toString();
        if (message.email.isEmpty())
            return error(QStringLiteral("MISSING_EMAIL"));
        if (!looksLikeEmail(message.email))
            return error(QStringLiteral("INVALID_EMAIL"));
        Account *account = findByEmail(message.email);
        // With enumeration protection on, an unknown address falls through with an empty uid and
        // gets the same 200 reply as a known one, but no message is made.
        if (!account && !m_enumerationProtection)
            return error(QStringLiteral("EMAIL_NOT_FOUND"));
        if (account)
            uid = account->uid;
    } else {
        return error(QStringLiteral("INVALID_REQ_TYPE : ") + requestType);
    }

    if (!uid.isEmpty()) {
        message.code = randomToken(18);
        // Codes sent earlier to the same account are not removed, so several links can be open at
        // once.
        m_codes.insert(message.code, {requestType, uid});
        const QByteArray prefix = request.path.left(request.path.size() - QByteArray("/v1/accounts:sendOobCode").size());
        QByteArray host = request.header("Host");
        if (host.isEmpty())
            host = "127.0.0.1";
        message.link = QStringLiteral("http://%1%2/oob?code=%3")
                           .arg(QString::fromLatin1(host), QString::fromLatin1(prefix), message.code);
        // The message is recorded before the mailer runs, so it is kept even when no mailer is
        // set.
        m_messages.append(message);
        if (m_mailer)
            m_mailer(message);
    }
    return ReplyScript::json(200, {{QStringLiteral("kind"), QStringLiteral("identitytoolkit#GetOobConfirmationCodeResponse")},
                                   {QStringLiteral("email"), message.email}});
}

ReplyScript IdentityService::lookup(const QJsonObject &body)
{
    QString errorCode;
    Account *account = findByIdToken(body.value(QStringLiteral("idToken")).toString(), &errorCode);
    if (!account)
        return error(errorCode);
    QJsonObject provider{{QStringLiteral("providerId"), QStringLiteral("password")},
                         {QStringLiteral("email"), account->email},
                         {QStringLiteral("federatedId"), account->email},
                         {QStringLiteral("rawId"), account->email}};
    if (!account->displayName.isEmpty())
        provider.insert(QStringLiteral("displayName"), account->displayName);
    // The two times are milliseconds since the epoch written as strings, not JSON numbers.
    // "displayName" and "disabled" are left out when empty or false, so clients must cope with
    // their absence.
    QJsonObject user{{QStringLiteral("localId"), account->uid},
                     {QStringLiteral("email"), account->email},
                     {QStringLiteral("emailVerified"), account->emailVerified},
                     {QStringLiteral("providerUserInfo"), QJsonArray{provider}},
                     {QStringLiteral("createdAt"), QString::number(account->createdAtMs)},
                     {QStringLiteral("lastLoginAt"), QString::number(account->lastLoginAtMs)}};
    if (!account->displayName.isEmpty())
        user.insert(QStringLiteral("displayName"), account->displayName);
    if (account->disabled)
        user.insert(QStringLiteral("disabled"), true);
    return ReplyScript::json(200, {{QStringLiteral("kind"), QStringLiteral("identitytoolkit#GetAccountInfoResponse")},
                                   {QStringLiteral("users"), QJsonArray{user}}});
}

ReplyScript IdentityService::refresh(const HttpRequest &request)
{
    // This call takes a form body, unlike the account calls, which take JSON.
    const QUrlQuery form = formBody(request.body);
    if (formValue(form, QStringLiteral("grant_type")) != QLatin1String("refresh_token"))
        return error(QStringLiteral("INVALID_GRANT_TYPE"));
    const QString refreshToken = formValue(form, QStringLiteral("refresh_token"));
    if (refreshToken.isEmpty())
        return error(QStringLiteral("MISSING_REFRESH_TOKEN"));
    if (!m_refreshTokens.contains(refreshToken))
        return error(QStringLiteral("INVALID_REFRESH_TOKEN"));
    // The token table stores only the uid, so the account is looked up again; one that is gone
    // makes the token invalid rather than giving an error of its own.
    const auto account = m_accounts.constFind(m_refreshTokens.value(refreshToken));
    if (account == m_accounts.constEnd())
        return error(QStringLiteral("INVALID_REFRESH_TOKEN"));
    if (account->disabled)
        return error(QStringLiteral("USER_DISABLED"));
    // The refresh token is not replaced: the same one is returned and can be used again. Id tokens
    // issued earlier keep their own expiry, and the new one is sent under both "access_token" and
    // "id_token".
    const QString idToken = randomToken(32);
    m_idTokens.insert(idToken, {account->uid, QDateTime::currentDateTimeUtc().addSecs(m_idTokenLifetime)});
    return ReplyScript::json(200, {{QStringLiteral("access_token"), idToken},
                                   {QStringLiteral("expires_in"), QString::number(m_idTokenLifetime)},
                                   {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                   {QStringLiteral("refresh_token"), refreshToken},
                                   {QStringLiteral("id_token"), idToken},
                                   {QStringLiteral("user_id"), account->uid},
                                   {QStringLiteral("project_id"), QStringLiteral("12345")}});
}

// A GET is the opened link, with the code in the query; a POST is the password form, with the code
// in its body.
ReplyScript IdentityService::oob(const HttpRequest &request, const QByteArray &)
{
    m_calls[QStringLiteral("oob")] += 1;
    const bool submit = request.method == "POST";
    const QUrlQuery params = submit ? formBody(request.body) : queryOf(request);
    const QString code = formValue(params, QStringLiteral("code"));
    // removeAccount() leaves m_codes alone, so a code can outlive its account. The contains() test
    // catches that, and it must come before m_accounts[] below, which would create an empty
    // account for an unknown uid.
    const auto pending = m_codes.constFind(code);
    if (code.isEmpty() || pending == m_codes.constEnd() || !m_accounts.contains(pending->uid))
        return page(400, QStringLiteral("This link is invalid or has already been used"), QString());
    Account &account = m_accounts[pending->uid];

    // Opening the link is enough to verify the address. The code is used up at once, so opening it
    // a second time shows the "invalid or already used" page.
    if (pending->requestType == QLatin1String("VERIFY_EMAIL")) {
        account.emailVerified = true;
        m_codes.erase(pending);
        return page(200, QStringLiteral("Your email address is verified"),
                    QStringLiteral("<p>%1 can now sign in.</p>").arg(account.email.toHtmlEscaped()));
    }
    // Showing the form doesn't use up the code. Its relative action "oob" resolves to the same
    // path without the query, so the code travels in the hidden field.
    if (!submit) {
        return page(200, QStringLiteral("Choose a new password"),
                    QStringLiteral("<form method=\"post\" action=\"oob\"><input type=\"hidden\" name=\"code\" "
                                   "value=\"%1\"><input type=\"password\" name=\"newPassword\" minlength=\"6\">"
                                   "<button type=\"submit\">Save</button></form>")
                        .arg(code.toHtmlEscaped()));
    }
    const QString newPassword = formValue(params, QStringLiteral("newPassword"));
    // The minlength in the form binds only the browser, so the length is checked again here. The
    // code is still valid after this error, and the user can try again.
    if (newPassword.size() < 6)
        return page(400, QStringLiteral("The password must be 6 characters long or more"), QString());
    // The salt is replaced together with the hash, and the hash must be made from the new one or
    // the password could never match.
    account.salt = randomToken(16).toLatin1();
    account.passwordHash = hashPassword(newPassword, account.salt);
    m_codes.erase(pending);
    // A new password ends every session of the account.
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();)
        it = it.value() == account.uid ? m_refreshTokens.erase(it) : std::next(it);
    return page(200, QStringLiteral("Your password has been changed"), QString());
}

// Returns the new uid, or an empty string when the address is already taken in any letter case. No
// length or format check is made here; signIn() does that for requests.
QString IdentityService::addAccount(const QString &email, const QString &password, const QString &displayName,
                                    bool emailVerified)
{
    if (findByEmail(email))
        return {};
    Account account;
    do {
        // 21 random bytes make exactly 28 characters, so left(28) cuts nothing off. The loop draws
        // again if the uid is in use.
        account.uid = randomToken(21).left(28);
    } while (m_accounts.contains(account.uid));
    account.email = email;
    account.salt = randomToken(16).toLatin1();
    account.passwordHash = hashPassword(password, account.salt);
    account.displayName = displayName;
    account.emailVerified = emailVerified;
    account.createdAtMs = QDateTime::currentMSecsSinceEpoch();
    m_uidByEmail.insert(email.toLower(), account.uid);
    m_accounts.insert(account.uid, account);
    return account.uid;
}

// Can be called repeatedly: an existing account is returned as it is, without applying the given
// password or marking the address verified.
QString IdentityService::seedDemoAccount(const QString &email, const QString &password)
{
    if (const Account *existing = findByEmail(email))
        return existing->uid;
    return addAccount(email, password, QStringLiteral("Demo User"), true);
}

// Applies the same tests as findByIdToken() but gives no reason for a refusal. A token is already
// refused at the exact moment of its expiry.
std::optional<QString> IdentityService::uidForIdToken(const QString &idToken) const
{
    const auto token = m_idTokens.constFind(idToken);
    if (idToken.isEmpty() || token == m_idTokens.constEnd() || token->expiry <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    const auto account = m_accounts.constFind(token->uid);
    if (account == m_accounts.constEnd() || account->disabled)
        return std::nullopt;
    return token->uid;
}

// Reports a disabled account too; only an unknown uid gives no value.
std::optional<CallerAccount> IdentityService::callerAccount(const QString &uid) const
{
    const auto account = m_accounts.constFind(uid);
    if (account == m_accounts.constEnd())
        return std::nullopt;
    return CallerAccount{account->email, account->emailVerified};
}

bool IdentityService::removeAccount(const QString &uid)
{
    const auto account = m_accounts.constFind(uid);
    if (account == m_accounts.constEnd())
        return false;
    // The address is read from the account, so this has to happen before the account is erased.
    m_uidByEmail.remove(account->email.toLower());
    m_accounts.erase(account);
    m_idTokens.removeIf([&uid](const auto &entry) { return entry.value().uid == uid; });
    m_refreshTokens.removeIf([&uid](const auto &entry) { return entry.value() == uid; });
    return true;
}

// Does the work of an opened verification link without a code; codes already sent stay pending.
// Returns false for an unknown address.
bool IdentityService::verifyEmail(const QString &email)
{
    Account *account = findByEmail(email);
    if (account)
        account->emailVerified = true;
    return account != nullptr;
}

// Tokens are kept but refused while the flag is set, so enabling the account again makes the
// unexpired ones work once more.
bool IdentityService::setDisabled(const QString &email, bool disabled)
{
    Account *account = findByEmail(email);
    if (account)
        account->disabled = disabled;
    return account != nullptr;
}

bool IdentityService::deleteAccount(const QString &email)
{
    const Account *account = findByEmail(email);
    return account && removeAccount(account->uid);
}

// Compares the password only; a disabled account with the right password still gives true.
bool IdentityService::checkPassword(const QString &email, const QString &password) const
{
    const Account *account = findByEmail(email);
    return account && hashPassword(password, account->salt) == account->passwordHash;
}

// The tokens stay in the table with a past expiry instead of being removed, so their use gives
// TOKEN_EXPIRED rather than INVALID_ID_TOKEN. Refresh tokens are untouched and can still fetch a
// new id token.
void IdentityService::expireIdTokens()
{
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (IdToken &token : m_idTokens)
        token.expiry = past;
}

// Affects later refresh calls only: id tokens already issued are accepted until they expire.
void IdentityService::revokeRefreshTokens()
{
    m_refreshTokens.clear();
}

// Adds a pair of tokens without touching earlier ones, so an account can have several sessions at
// once. The caller adds the fields that differ between signing up and signing in.
QJsonObject IdentityService::issueTokens(const Account &account)
{
    const QString idToken = randomToken(32);
    const QString refreshToken = randomToken(48);
    m_idTokens.insert(idToken, {account.uid, QDateTime::currentDateTimeUtc().addSecs(m_idTokenLifetime)});
    m_refreshTokens.insert(refreshToken, account.uid);
    return {{QStringLiteral("localId"), account.uid},
            {QStringLiteral("email"), account.email},
            {QStringLiteral("idToken"), idToken},
            {QStringLiteral("refreshToken"), refreshToken},
            {QStringLiteral("expiresIn"), QString::number(m_idTokenLifetime)}};
}

// The result points into m_accounts and may be invalid once an account is added or removed, so it
// must not be kept across such a call.
IdentityService::Account *IdentityService::findByEmail(const QString &email)
{
    const auto uid = m_uidByEmail.constFind(email.toLower());
    if (uid == m_uidByEmail.constEnd())
        return nullptr;
    const auto account = m_accounts.find(*uid);
    return account == m_accounts.end() ? nullptr : &*account;
}

const IdentityService::Account *IdentityService::findByEmail(const QString &email) const
{
    // Casting the const away is acceptable because the other overload only searches; the result is
    // const again for the caller.
    return const_cast<IdentityService *>(this)->findByEmail(email);
}

// errorCode must not be null; it is written only when the result is null. Callers send its value
// to the client as the error message.
IdentityService::Account *IdentityService::findByIdToken(const QString &idToken, QString *errorCode)
{
    const auto token = m_idTokens.constFind(idToken);
    if (idToken.isEmpty() || token == m_idTokens.constEnd()) {
        *errorCode = QStringLiteral("INVALID_ID_TOKEN");
        return nullptr;
    }
    // Tested before the account is looked up, so an expired token gives TOKEN_EXPIRED even when
    // its account is disabled or gone.
    if (token->expiry <= QDateTime::currentDateTimeUtc()) {
        *errorCode = QStringLiteral("TOKEN_EXPIRED");
        return nullptr;
    }
    const auto account = m_accounts.find(token->uid);
    if (account == m_accounts.end()) {
        *errorCode = QStringLiteral("USER_NOT_FOUND");
        return nullptr;
    }
    if (account->disabled) {
        *errorCode = QStringLiteral("USER_DISABLED");
        return nullptr;
    }
    return &*account;
}

} // namespace fakecloud
