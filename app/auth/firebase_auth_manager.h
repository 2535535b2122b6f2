#pragma once

#include "auth/base_auth_user.h"

#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

class QObject;

// E-mail and password accounts: sign in, create an account, reset a password, sign
// out. The context is the calling screen, used only to show notices; it may be gone by
// the time a call ends.
class FirebaseAuthManager
{
public:
    // The one manager of the process.
    static FirebaseAuthManager &instance();

    // The e-mail is trimmed of surrounding white space; the password is sent as given.
    // On success the user's document exists and is cached in currentUserRecord()
    // before the call returns. The returned user is not currentUser(): that one follows
    // the user stream. A refusal of the identity service shows one notice and gives
    // none; other failures (such as a failing document read) are thrown.
    QCoro::Task<std::optional<BaseAuthUser>> signInWithEmail(QObject *context, QString email, QString password);
    QCoro::Task<std::optional<BaseAuthUser>> createAccountWithEmail(QObject *context, QString email,
                                                                    QString password);

    // Sends a password-reset e-mail to the address exactly as given and shows the
    // outcome as a notice; gives whether the service accepted. Failures other than the
    // identity service's are thrown.
    QCoro::Task<bool> resetPassword(QString email, QObject *context);

    // Signs out; the user stream passes the "no user" change at once.
    void signOut();

    // The notice shown for an identity service error with this code and message.
    static QString noticeForError(const QString &code, const QString &message);

private:
    FirebaseAuthManager() = default;
    enum class Call { SignIn, CreateAccount };
    QCoro::Task<std::optional<BaseAuthUser>> signInOrCreateAccount(QObject *context, Call call, QString email,
                                                                   QString password);
};

// Makes sure the user has a document users/<uid> and caches it in currentUserRecord():
// an existing document is read, a missing one is written from the account's values
// (absent values left out). Document errors are thrown.
QCoro::Task<void> maybeCreateUser(IdentityUser user);
