#pragma once

#include "coded_error.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

// A signed-in account as the identity service describes it.
struct IdentityUser
{
    QString uid;
    QString email;
    QString displayName;
    QString photoUrl;
    QString phoneNumber;
    bool emailVerified = false;
    QStringList providerEmails; // e-mail addresses of the linked sign-in providers, in order
};

// A failure of an identity call. code is the service's error code in the form the
// application maps to notices ("email-already-in-use", "invalid-credential",
// "INVALID_LOGIN_CREDENTIALS", "network-request-failed", ...); message is a sentence
// that can be shown to the user. Neither ever contains a password or a token.
class IdentityError : public CodedError
{
public:
    using CodedError::CodedError;
};

// E-mail and password accounts of the identity service. Holds the signed-in user and
// their tokens; the refresh token lives only in the secret store.
class IdentityClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IdentityClient() override = default;

    // The signed-in user, if any.
    virtual std::optional<IdentityUser> currentUser() const = 0;

    // Restores a remembered session, if there is one, then emits authStateChanged once
    // with the outcome (as the first event of the process).
    virtual QCoro::Task<void> restoreSession() = 0;

    // Each throws IdentityError on failure and, on success, signs the user in and
    // emits authStateChanged.
    virtual QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString email, QString password) = 0;

    virtual QCoro::Task<void> sendPasswordResetEmail(QString email) = 0;
    // Sends the verification e-mail of the signed-in user.
    virtual QCoro::Task<void> sendEmailVerification() = 0;
    // Reads the signed-in user's account again (e.g. whether the e-mail is verified).
    virtual QCoro::Task<IdentityUser> reloadCurrentUser() = 0;
    // The signed-in user's ID token, refreshed when expired or when forced. Throws
    // IdentityError when nobody is signed in or the refresh fails.
    virtual QCoro::Task<QString> idToken(bool forceRefresh) = 0;

    // Forgets the session (and the remembered refresh token) and emits authStateChanged.
    virtual void signOut() = 0;

signals:
    // After a sign-in, a sign-out or a restored session; user is empty when nobody is
    // signed in.
    void authStateChanged(std::optional<IdentityUser> user);
    // Whenever the signed-in user's ID token changes (also on sign-in and sign-out).
    void idTokenChanged(std::optional<IdentityUser> user);
};
