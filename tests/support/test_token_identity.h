/*
 * Provides an identity client whose whole sign-in state is one uid, with no network behind it. The
 * constructor and setUid() choose the user, signOut() empties the uid, and later calls for the
 * user or the token see the change.
 */
#pragma once

#include "identity_client.h"

// A signed-in user whose ID token is FakeCloudFixture::testToken(uid); nobody when the
// uid is empty. Account calls do nothing.
class TestTokenIdentity : public IdentityClient
{
    Q_OBJECT
public:
    explicit TestTokenIdentity(QString uid)
        : m_uid(std::move(uid))
    {
    }

    // Changes the user without sending a signal.
    void setUid(QString uid) { m_uid = std::move(uid); }

    std::optional<IdentityUser> currentUser() const override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    QCoro::Task<void> restoreSession() override { co_return; }
    // Gives a blank user and leaves m_uid as it is.
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString, QString) override { co_return IdentityUser{}; }
    QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString, QString) override { co_return IdentityUser{}; }
    QCoro::Task<void> sendPasswordResetEmail(QString) override { co_return; }
    QCoro::Task<void> sendEmailVerification() override { co_return; }
    QCoro::Task<IdentityUser> reloadCurrentUser() override { co_return IdentityUser{}; }
    void signOut() override { m_uid.clear(); }

    // Raised by idToken() for each call that forces a refresh.
    int forcedRefreshes = 0;

private:
    QString m_uid;
};
