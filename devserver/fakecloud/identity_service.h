#pragma once

#include "caller_account.h"
#include "fake_cloud_server.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace fakecloud {

// The identity service: e-mail and password accounts held in memory. Below its mount
// prefix (the token refresh is served by TokenService under a prefix of its own, as the
// real services live on two hosts):
//   POST /v1/accounts:signUp             {email, password}           -> tokens
//   POST /v1/accounts:signInWithPassword {email, password}           -> tokens
//   POST /v1/accounts:sendOobCode        {requestType: VERIFY_EMAIL, idToken}
//                                        {requestType: PASSWORD_RESET, email}
//   POST /v1/accounts:lookup             {idToken}                   -> {users: [...]}
//   GET  /oob?code=...                   completes a verification (or shows the reset form)
//   POST /oob                            code=...&newPassword=...    sets the new password
// The /v1 calls need a "key" query parameter (the configured client key when one is
// set; none at all answers 403). Errors are {"error": {"code": 400, "message": "CODE",
// "errors": [...]}}.
// Passwords are kept only as salted hashes; tokens are random and opaque.
class IdentityService : public FakeService
{
public:
    static QByteArray defaultPrefix() { return "/identity"; }
    static QString demoEmail() { return QStringLiteral("demo@orvane.test"); }
    static QString demoPassword() { return QStringLiteral("demo-password"); }

    // An e-mail that the service would have sent.
    struct OobMessage
    {
        QString requestType; // "VERIFY_EMAIL" or "PASSWORD_RESET"
        QString email;       // exactly as the request gave it
        QString code;
        QString link;        // loopback address that completes it
    };

    // `apiKey` empty: any non-empty key is accepted.
    explicit IdentityService(QString apiKey = {});

    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;
    // The token service's calls, which TokenService hands over.
    ReplyScript handleTokenCall(const HttpRequest &request, const QByteArray &subPath);

    // Adds an account and gives its uid (empty when the e-mail is taken).
    QString addAccount(const QString &email, const QString &password, const QString &displayName = {},
                       bool emailVerified = false);
    // The verified demo account.
    QString seedDemoAccount(const QString &email = demoEmail(), const QString &password = demoPassword());

    // The uid that a valid, unexpired ID token was issued to.
    std::optional<QString> uidForIdToken(const QString &idToken) const;

    // The account's e-mail and whether it is verified, for the other services' rules.
    std::optional<CallerAccount> callerAccount(const QString &uid) const;

    // Test controls.
    bool verifyEmail(const QString &email);
    bool setDisabled(const QString &email, bool disabled);
    // Removes an account with its tokens (as deleting the user does).
    bool removeAccount(const QString &uid);
    // Removes the account; its tokens are then unknown to the service.
    bool deleteAccount(const QString &email);
    bool checkPassword(const QString &email, const QString &password) const;
    void expireIdTokens();           // every ID token issued so far is expired
    void revokeRefreshTokens();      // every refresh token issued so far is refused
    void setIdTokenLifetimeSeconds(int seconds) { m_idTokenLifetime = seconds; }
    // With protection on (the default), a wrong e-mail or password both answer
    // INVALID_LOGIN_CREDENTIALS and a reset for an unknown e-mail claims success;
    // off, they answer EMAIL_NOT_FOUND or INVALID_PASSWORD.
    void setEnumerationProtection(bool on) { m_enumerationProtection = on; }
    // Calls per endpoint name ("accounts:signUp", "token", "oob", ...).
    int calls(const QString &endpoint) const { return m_calls.value(endpoint); }
    void resetCounters() { m_calls.clear(); }
    QList<OobMessage> sentMessages() const { return m_messages; }
    // Where the "e-mails" go; the default prints them to standard output.
    void setMailer(std::function<void(const OobMessage &)> mailer) { m_mailer = std::move(mailer); }

private:
    struct Account
    {
        QString uid;
        QString email;
        QByteArray salt;
        QByteArray passwordHash;
        QString displayName;
        bool emailVerified = false;
        bool disabled = false;
        qint64 createdAtMs = 0;
        qint64 lastLoginAtMs = 0;
    };
    struct IdToken
    {
        QString uid;
        QDateTime expiry;
    };
    struct PendingCode
    {
        QString requestType;
        QString uid;
    };

    ReplyScript accounts(const HttpRequest &request, const QString &method);
    ReplyScript refresh(const HttpRequest &request);
    // Null when the call carries an acceptable client key, else the refusal.
    std::optional<ReplyScript> refuseKey(const HttpRequest &request) const;
    ReplyScript oob(const HttpRequest &request, const QByteArray &subPath);
    ReplyScript signIn(const QJsonObject &body, bool create);
    ReplyScript sendOobCode(const HttpRequest &request, const QJsonObject &body);
    ReplyScript lookup(const QJsonObject &body);
    QJsonObject issueTokens(const Account &account);
    Account *findByEmail(const QString &email);
    const Account *findByEmail(const QString &email) const;
    Account *findByIdToken(const QString &idToken, QString *errorCode);

    QString m_apiKey;
    QHash<QString, Account> m_accounts;      // by uid
    QHash<QString, QString> m_uidByEmail;    // lower-cased e-mail -> uid
    QHash<QString, IdToken> m_idTokens;
    QHash<QString, QString> m_refreshTokens; // -> uid
    QHash<QString, PendingCode> m_codes;
    QHash<QString, int> m_calls;
    QList<OobMessage> m_messages;
    std::function<void(const OobMessage &)> m_mailer;
    int m_idTokenLifetime = 3600;
    bool m_enumerationProtection = true;
};

// The token service: POST /v1/token (form grant_type=refresh_token&refresh_token=...)
// below its own mount prefix, refreshing the ID tokens of `identity`'s accounts.
class TokenService : public FakeService
{
public:
    static QByteArray defaultPrefix() { return "/token"; }
    explicit TokenService(std::shared_ptr<IdentityService> identity) : m_identity(std::move(identity)) {}
    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override
    {
        return m_identity->handleTokenCall(request, subPath);
    }

private:
    std::shared_ptr<IdentityService> m_identity;
};

} // namespace fakecloud
