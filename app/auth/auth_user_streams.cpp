/*
 * Forwards the user, user-document and ID-token streams of auth_util to one object, then restores
 * the remembered session so that its result travels through them. Only the user pipeline is
 * rebuilt for another identity client; the two shared streams move to it by themselves.
 */
#include "auth_user_streams.h"

#include "auth/auth_util.h"
#include "detached_task.h"
#include "identity_client.h"
#include "log_categories.h"
#include "platform_services.h"

#include <QPointer>

#include <QCoro/QCoroTask>

AuthUserStreams &AuthUserStreams::instance()
{
    static AuthUserStreams *streams = new AuthUserStreams(); // lives for the whole process
    return *streams;
}

std::optional<QString> AuthUserStreams::sourceUid()
{
    if (!PlatformServices::hasIdentity())
        return std::nullopt;
    const std::optional<IdentityUser> user = PlatformServices::identity().currentUser();
    if (!user)
        return std::nullopt;
    return user->uid;
}

namespace {

QCoro::Task<void> restoreRememberedSession()
{
    try {
        co_await PlatformServices::identity().restoreSession();
    } catch (const std::exception &error) {
        qCInfo(lcAuth).noquote() << QStringLiteral("restoreSession failed: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

void startAuthUserStreams()
{
    // A QPointer turns null when its client is destroyed, so a new client at the same address
    // still counts as new.
    static QPointer<IdentityClient> wired;          // the client whose events are followed
    static QPointer<OrvaneUserStream> userStream; // its user-stream pipeline
    if (!PlatformServices::hasIdentity() || wired == &PlatformServices::identity())
        return;
    wired = &PlatformServices::identity();
    AuthUserStreams &streams = AuthUserStreams::instance();
    // The old pipeline goes first, so that two never forward the same change. At the first call
    // the pointer is null and the delete does nothing.
    delete userStream;
    userStream = orvaneFirebaseUserStream(&streams);
    QObject::connect(userStream, &OrvaneUserStream::userEvent, &streams, &AuthUserStreams::userEvent);
    // The shared streams are the same objects at each call, so without UniqueConnection a second
    // client would double their signals.
    QObject::connect(&authenticatedUserStream(), &AuthenticatedUserStream::userRecord, &streams,
                     &AuthUserStreams::userRecordEvent, Qt::UniqueConnection);
    QObject::connect(&jwtTokenStream(), &JwtTokenStream::idTokenEvent, &streams, &AuthUserStreams::idTokenEvent,
                     Qt::UniqueConnection);
    // Comes last, so that the first event finds the connections in place.
    launchDetached(restoreRememberedSession(), QStringLiteral("restore session:"), lcAuth());
}
