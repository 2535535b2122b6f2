/*
 * Runs e-mail and password accounts against the identity service and makes sure that a signed-in
 * account has its users document. Sign-in and account creation share one coroutine: it asks the
 * identity service, enters the session of the returned uid, then has maybeCreateUser read or write
 * the document. A refusal by the identity service ends as a notice on the calling screen, while an
 * error of the document step travels on to the awaiting caller.
 */
#include "firebase_auth_manager.h"

#include "auth/auth_util.h"
#include "backend/schema/users_record.h"
#include "document_client.h"
#include "identity_client.h"
#include "notice_sink.h"
#include "platform_services.h"

#include <QDateTime>
#include <QPointer>

namespace {

// Turns an empty text into none, so that createUsersRecordData leaves the field out instead of
// storing an empty one.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The first of the given texts that is not empty.
std::optional<QString> firstGiven(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

} // namespace

FirebaseAuthManager &FirebaseAuthManager::instance()
{
    static FirebaseAuthManager manager;
    return manager;
}

// The code is matched exactly and decides first, then the message, then the bare code. For
// example, the code "too-many-requests" with an empty message gives "Error: too-many-requests".
QString FirebaseAuthManager::noticeForError(const QString &code, const QString &message)
{
    if (code == QLatin1String("email-already-in-use"))
        return QStringLiteral("Error: The email is already in use by a different account");
    if (code == QLatin1String("INVALID_LOGIN_CREDENTIALS") || code == QLatin1String("invalid-login-credentials")
        || code == QLatin1String("invalid-credential"))
        return QStringLiteral("Error: The supplied auth credential is incorrect, malformed or has expired");
    if (!message.isEmpty())
        return QStringLiteral("Error: ") + message;
    return QStringLiteral("Error: ") + (code.isEmpty() ? QStringLiteral("The request could not be completed") : code);
}

QCoro::Task<std::optional<BaseAuthUser>> FirebaseAuthManager::signInWithEmail(QObject *context, QString email,
                                                                              QString password)
{
    // This is not a coroutine itself: it hands back the inner task, which takes its parameters by
    // value and so does not depend on this call's locals.
    return signInOrCreateAccount(context, Call::SignIn, email.trimmed(), std::move(password));
}

QCoro::Task<std::optional<BaseAuthUser>> FirebaseAuthManager::createAccountWithEmail(QObject *context, QString email,
                                                                                     QString password)
{
    return signInOrCreateAccount(context, Call::CreateAccount, email.trimmed(), std::move(password));
}

QCoro::Task<std::optional<BaseAuthUser>> FirebaseAuthManager::signInOrCreateAccount(QObject *context, Call call,
                                                                                    QString email, QString password)
{
    // The QPointer turns null if the screen is destroyed while a call below is pending, so the
    // catch block never holds a dangling pointer.
    const QPointer<QObject> screen(context);
    std::optional<IdentityUser> user;
    // The try covers the identity call alone. An error from maybeCreateUser must not become a
    // sign-in notice, so that call stays below it.
    try {
        IdentityClient &identity = PlatformServices::identity();
        if (call == Call::SignIn)
            user = co_await identity.signInWithEmailAndPassword(email, password);
        else
            user = co_await identity.createUserWithEmailAndPassword(email, password);
    } catch (const IdentityError &error) {
        showNotice(screen, noticeForError(error.code(), error.message()));
        co_return std::nullopt;
    }
    // Here user always holds a value, since a failed call has returned above. The session is
    // entered before maybeCreateUser, which caches the record.
    enterSessionOf(user->uid);
    co_await maybeCreateUser(*user);
    co_return BaseAuthUser(user);
}

QCoro::Task<bool> FirebaseAuthManager::resetPassword(QString email, QObject *context)
{
    const QPointer<QObject> screen(context);
    try {
        co_await PlatformServices::identity().sendPasswordResetEmail(email);
    } catch (const IdentityError &error) {
        showNotice(screen, QStringLiteral("Error: ") + error.message());
        co_return false;
    }
    showNotice(screen, QStringLiteral("Password reset email sent"));
    co_return true;
}

void FirebaseAuthManager::signOut()
{
    PlatformServices::identity().signOut();
}

QCoro::Task<void> maybeCreateUser(IdentityUser user)
{
    const DocumentReference reference = UsersRecord::referenceFor(user.uid);
    // This first read only answers whether the document exists; the record itself comes from
    // getDocumentOnce.
    const DocumentSnapshot snapshot = co_await PlatformServices::documents().get(reference.path);
    if (snapshot.exists) {
        // The UserRecordRead is made before the record is fetched and gets the finished record
        // afterwards; the write path below keeps the same order.
        const UserRecordRead read;
        const UsersRecord record = co_await UsersRecord::getDocumentOnce(reference);
        read.cache(record);
        co_return;
    }

    // There may be no current user; the fallbacks are then empty texts, which firstGiven skips.
    const std::optional<IdentityUser> account = PlatformServices::identity().currentUser();
    const QString accountEmail = account ? account->email : QString();
    const QString accountName = account ? account->displayName : QString();
    UsersRecordValues values;
    // The returned user's own address wins, then the current account's, then the first provider's.
    // value(0) gives an empty text for an empty list, where at(0) would assert.
    values.email = firstGiven({user.email, accountEmail, user.providerEmails.value(0)});
    values.displayName = firstGiven({user.displayName, accountName});
    values.photoUrl = nonEmpty(user.photoUrl);
    values.uid = user.uid;
    values.phoneNumber = nonEmpty(user.phoneNumber);
    values.createdTime = QDateTime::currentDateTime();
    const QVariantMap data = createUsersRecordData(values);
    const UserRecordRead written;
    co_await PlatformServices::documents().set(reference.path, data);
    // The cached record is built from the data just written, without another read. If set()
    // throws, this line is not reached and nothing is cached.
    written.cache(UsersRecord::getDocumentFromData(data, reference));
}
