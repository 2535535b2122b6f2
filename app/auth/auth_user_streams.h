#pragma once

#include "auth/base_auth_user.h"

#include <QObject>
#include <QString>
#include <optional>

// Where the signed-in user's streams meet the application shell. The shell connects to
// userEvent() and calls startAuthUserStreams() once; whoever runs the streams emits on
// this one object, so the streams can change without the shell changing.
//
// - userEvent: every event of the user stream (signed in, or a user without account
//   after a sign-out or when nobody is signed in), after the stream's own holds.
// - userRecordEvent / idTokenEvent: the user-document and ID-token streams ticked; the
//   shell keeps them running and ignores their values.
class AuthUserStreams : public QObject
{
    Q_OBJECT
public:
    static AuthUserStreams &instance();

    // The uid the identity service holds right now (none when nobody is signed in or no
    // identity client is registered). Ahead of userEvent while an event is on its way.
    static std::optional<QString> sourceUid();

signals:
    void userEvent(const BaseAuthUser &user);
    void userRecordEvent();
    void idTokenEvent();

private:
    AuthUserStreams() = default;
};

// Starts the user, user-document and ID-token streams on the registered identity client
// and restores a remembered session (which gives the first event). Later calls do
// nothing unless another identity client has been registered since.
void startAuthUserStreams();
