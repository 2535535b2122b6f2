#pragma once

#include "app_config.h"
#include "identity_client.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUrl>

#include <chrono>

class SecretStore;

// E-mail and password accounts over the identity service's REST protocol. The account
// calls go below the configured identity address, the token refresh below the token
// service's own address (a separate host in the real service):
//   POST <identity>/v1/accounts:signUp, :signInWithPassword, :sendOobCode, :lookup  (JSON)
//   POST <token>/v1/token  (form: grant_type=refresh_token&refresh_token=...)
// each with the project's client key as the "key" query parameter. Only https, or
// plain http to this machine; no redirect is followed.
//
// A refresh that the token service answers with an error of its own (a refused or
// unknown token, a 404, any 4xx) ends the session with one log line; only a network
// failure or a server error (5xx) keeps the user signed in without a fresh token.
//
// The ID token and the refresh token are held in memory; the refresh token (with the
// user's id, e-mail and display name) is also kept in the secret store under
// sessionKey(projectId) so that restoreSession() can bring the user back. Where the
// secret store fails, the session simply lasts until the app closes.
class IdentityRestClient final : public IdentityClient
{
    Q_OBJECT
public:
    // An ID token this close to its expiry is refreshed before use.
    static constexpr std::chrono::seconds kRefreshMargin{300};

    // `secrets` may be null (no session is kept) and must outlive the client. `timeout`
    // is the longest a single call to the service may take, headers and body together.
    IdentityRestClient(const AppConfig &config, SecretStore *secrets, std::chrono::milliseconds timeout,
                       QObject *parent = nullptr);

    // The secret store key of a project's remembered session.
    static QString sessionKey(const QString &projectId);

    std::optional<IdentityUser> currentUser() const override;
    QCoro::Task<void> restoreSession() override;
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<void> sendPasswordResetEmail(QString email) override;
    QCoro::Task<void> sendEmailVerification() override;
    QCoro::Task<IdentityUser> reloadCurrentUser() override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    void signOut() override;

    // Where a call goes and how long it may take; copied into each call so that no
    // call reads the client after it has suspended.
    struct Endpoint
    {
        QUrl base;
        QUrl tokenBase;
        QString apiKey;
        std::chrono::milliseconds timeout;
    };

private:
    struct Session
    {
        IdentityUser user;
        QString idToken;
        QString refreshToken;
        QDateTime idTokenExpiry; // invalid when no ID token is held yet
    };

    Endpoint endpoint() const { return {m_baseUrl, m_tokenBaseUrl, m_apiKey, m_timeout}; }
    QCoro::Task<IdentityUser> signInWith(QString method, QString email, QString password);
    // Calls an accounts method with the signed-in user's ID token, refreshing the
    // token and trying once more when the service calls it stale.
    QCoro::Task<QJsonObject> callWithIdToken(QString method, QJsonObject body);
    // Makes `session` the signed-in one, emits the signals and remembers it.
    QCoro::Task<void> adopt(Session session);
    // Writes the session to the secret store (or removes it when nobody is signed
    // in), unless it is already stored that way.
    QCoro::Task<void> persist();
    void endSession();
    // Ends the session after the token service refused a refresh, saying so once.
    void endRefusedSession(const QString &code);

    QUrl m_baseUrl;
    QUrl m_tokenBaseUrl;
    QString m_apiKey;
    QString m_projectId;
    SecretStore *m_secrets = nullptr;
    std::chrono::milliseconds m_timeout;
    std::optional<Session> m_session;
    quint64 m_serial = 0;      // advances on every sign-in and sign-out
    std::optional<QByteArray> m_storedBlob; // what the secret store holds, when known
    bool m_warnedUnsaved = false;
};
