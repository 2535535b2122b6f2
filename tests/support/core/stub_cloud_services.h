#pragma once

#include "auth/base_auth_user.h"
#include "identity_client.h"

#include <optional>

// An identity client that only holds a current user, which a test sets. Every call to
// the service fails.
class StubIdentityClient : public IdentityClient
{
public:
    std::optional<IdentityUser> user;

    std::optional<IdentityUser> currentUser() const override { return user; }
    QCoro::Task<void> restoreSession() override;
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<void> sendPasswordResetEmail(QString email) override;
    QCoro::Task<void> sendEmailVerification() override;
    QCoro::Task<IdentityUser> reloadCurrentUser() override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    void signOut() override { user.reset(); }
};

// Hands over a configuration and registers the stub identity client and a document
// client that fails every call, as the host would register the real ones. Gives the
// identity stub.
StubIdentityClient &registerStubCloudServices();
// Drops the configuration handed over (the registered clients go with
// PlatformServices::reset()).
void clearStubCloudServices();

// A signed-in user with this uid, as the user stream gives it.
BaseAuthUser signedInUser(const QString &uid);
