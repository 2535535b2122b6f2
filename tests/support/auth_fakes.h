#pragma once

#include "document_client.h"
#include "identity_client.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>

// An in-memory identity service. Every call finishes on a later turn of the event loop,
// as a network call would. Accounts are keyed by e-mail; the wrong password gives
// "INVALID_LOGIN_CREDENTIALS", an e-mail in use "email-already-in-use".
class ScriptedIdentityClient final : public IdentityClient
{
    Q_OBJECT
public:
    using IdentityClient::IdentityClient;

    IdentityUser addAccount(const QString &email, const QString &password, const QString &uid);
    // Makes the user the signed-in one (or nobody) and emits the two signals.
    void setSignedIn(const std::optional<IdentityUser> &user);
    // Makes the user the current one without any signal (for tests that send the user
    // events themselves).
    void setCurrentUser(const std::optional<IdentityUser> &user) { m_current = user; }
    // Changes the account in place, without any signal (as the service does when the
    // user confirms the address elsewhere).
    void setEmailVerified(const QString &uid, bool verified);
    // The next call fails with this error.
    void failNextCall(const QString &code, const QString &message) { m_nextError = IdentityError(code, message); }

    std::optional<IdentityUser> currentUser() const override { return m_current; }
    QCoro::Task<void> restoreSession() override;
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<void> sendPasswordResetEmail(QString email) override;
    QCoro::Task<void> sendEmailVerification() override;
    QCoro::Task<IdentityUser> reloadCurrentUser() override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    void signOut() override { setSignedIn(std::nullopt); }

    // When false, restoring a session ends without telling anyone, as if nothing had
    // been remembered and the test sends the user events itself.
    bool announcesRestoredSession = true;

    // What the service was sent.
    QStringList signInEmails;
    QStringList passwordsSent;
    QStringList resetEmails;
    int verificationEmailsSent = 0;
    int forcedRefreshes = 0;

private:
    QCoro::Task<void> answerLater();
    struct Account
    {
        IdentityUser user;
        QString password;
    };
    QHash<QString, Account> m_accounts; // by uid
    std::optional<IdentityUser> m_current;
    std::optional<IdentityError> m_nextError;
};

// An in-memory document store. Calls finish on a later turn of the event loop (unless
// answerAtOnce); a
// watch sends the current snapshot and then one per change of its document.
class MemoryDocumentClient final : public DocumentClient
{
public:
    QCoro::Task<DocumentSnapshot> get(QString path) override;
    QCoro::Task<void> set(QString path, DocumentData data) override;
    QCoro::Task<void> update(QString path, DocumentData fields) override;
    QCoro::Task<QString> create(QString collection, DocumentData data) override;
    std::unique_ptr<DocumentWatch> watch(QString path) override;

    // Changes a document as another client would (watchers see it).
    void put(const QString &path, const DocumentData &data);
    // The next update fails with this code.
    void failNextUpdate(const QString &code) { m_nextUpdateError = code; }

    // Reads and writes finish within the call, as a cached store's would.
    bool answerAtOnce = false;
    QHash<QString, DocumentData> documents;
    QList<std::pair<QString, DocumentData>> updates; // every update asked for, in order

private:
    DocumentSnapshot snapshotOf(const QString &path) const;
    void notify(const QString &path);

    QList<std::pair<QString, QPointer<DocumentWatch>>> m_watches;
    std::optional<QString> m_nextUpdateError;
};
