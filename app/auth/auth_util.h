#pragma once

#include "auth/base_auth_user.h"
#include "backend/schema/users_record.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

// Who is signed in, as every screen reads it.
//
// currentUser() is none until the user stream passes its first event; from then on it is
// the value of the latest passed event (a user without account after a sign-out).
// currentUserRecord() is the cached document of that user, kept current by the
// user-document stream and by the sign-in path. Both live for the whole process.
const std::optional<BaseAuthUser> &currentUser();
const std::optional<UsersRecord> &currentUserRecord();

// A one-off read (or write) of the signed-in user's document, stamped before it starts.
// Its record is cached only when the user-document stream has passed nothing since the
// stamp: a snapshot passed meanwhile is as new or newer, and the stream does not pass an
// unchanged document again, so an older record cached over it would stay for good.
// A cached record reaches the stream's listeners like a snapshot.
class UserRecordRead
{
public:
    UserRecordRead();
    // Whether the record was cached.
    bool cache(const UsersRecord &record) const;

private:
    quint64 m_stamp;
};

// Starts the session of the user (none: nobody): when it is not the session held, the
// session's values of the app state go back to their defaults. Every passed user event
// runs it, and a sign-in runs it as soon as the service has accepted, so that what the
// signing-in screen stores is not wiped by the event that follows.
void enterSessionOf(const std::optional<QString> &uid);

bool loggedIn();
// The signed-in user's id, or "" when nobody is signed in.
QString currentUserUid();
// The cached document's e-mail ("" when it has none); without a cached document the
// account's e-mail; otherwise "".
QString currentUserEmail();
// The same rule with the display name.
QString currentUserDisplayName();
// users/<uid> while signed in.
std::optional<DocumentReference> currentUserReference();

// One pipeline of the user stream. Every authentication change opens a waiting window
// that replaces the one before it: a "no user" change while nobody is signed in waits
// appTimings().noUserEventHoldMs and is dropped when another change comes first; any
// other change passes at once. A passed change sets currentUser() first, then starts the
// pending e-mail sync and emits userEvent().
//
// The first change comes from the identity client's session restore, so make the
// stream before restoring; a stream made while a user is signed in starts with that user.
class OrvaneUserStream : public QObject
{
    Q_OBJECT
public:
    explicit OrvaneUserStream(QObject *parent = nullptr);

signals:
    void userEvent(const BaseAuthUser &user);

private:
    void onSourceEvent(const std::optional<IdentityUser> &user);
    void pass();

    QTimer m_window;
    std::optional<IdentityUser> m_waiting;
};

// A new, independent pipeline on each call (owned by parent).
OrvaneUserStream *orvaneFirebaseUserStream(QObject *parent = nullptr);

// The base of the two shared streams: they follow the identity client registered at
// their use and move to a newly registered one at the next use.
class IdentitySourcedStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void followRegisteredIdentity();

protected:
    virtual void connectSource(IdentityClient &source) = 0;

private:
    QPointer<IdentityClient> m_source;
};

// The signed-in user's document: one value per snapshot of users/<uid> of the newest
// signed-in user, none while nobody is signed in. Snapshots that cannot be read (a
// missing document, values of the wrong kind, a failed poll) are dropped and the cached
// document stays. Each value is cached in currentUserRecord() before it is emitted.
class AuthenticatedUserStream : public IdentitySourcedStream
{
    Q_OBJECT
public:
    using IdentitySourcedStream::IdentitySourcedStream;
    ~AuthenticatedUserStream() override;

signals:
    void userRecord(const std::optional<UsersRecord> &record);

protected:
    void connectSource(IdentityClient &source) override;

private:
    friend class UserRecordRead;
    void follow(const std::optional<IdentityUser> &user);
    void pass(const std::optional<UsersRecord> &record);

    std::unique_ptr<DocumentWatch> m_watch;
    bool m_watchFailing = false; // the last read of the user's document failed
    bool m_sawSourceEvent = false;
};

// The one shared user-document stream, made at the first call.
AuthenticatedUserStream &authenticatedUserStream();

// One event per change of the signed-in user's ID token: hasToken tells whether the
// token could be fetched (false when nobody is signed in). The token itself is not
// handed out here; callers that need one ask the identity client.
class JwtTokenStream : public IdentitySourcedStream
{
    Q_OBJECT
public:
    using IdentitySourcedStream::IdentitySourcedStream;

signals:
    void idTokenEvent(bool hasToken);

protected:
    void connectSource(IdentityClient &source) override;

private:
    void onTokenChanged(const std::optional<IdentityUser> &user);
    static QCoro::Task<void> fetchToken(QPointer<JwtTokenStream> self, quint64 serial);
    quint64 m_serial = 0;
};

// The one shared ID-token stream, made at the first call.
JwtTokenStream &jwtTokenStream();

// Whether the signed-in user's e-mail is verified (after reading the account again); a
// verified user's ID token is refreshed so that it carries the verification. Any failure
// gives false.
QCoro::Task<bool> checkEmailVerified();
// Sends the verification e-mail unless the user is already verified (true, nothing
// sent). Nobody signed in, or any failure: false.
QCoro::Task<bool> sendVerificationEmail();

// Copies a confirmed pending e-mail change of the user into their document and then
// forgets it. At most one run per user at a time; a request stored anew during a run
// starts one more run after it. Never throws; failures write one console line.
QCoro::Task<void> syncPendingEmailChange(std::optional<IdentityUser> user);

// Drops the shared streams and the process-wide values (tests only).
void resetAuthForTesting();
// Puts a document in the cache as it stands, without telling anyone (tests only).
void setCurrentUserRecord(std::optional<UsersRecord> record);
