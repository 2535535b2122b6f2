/*
 * Builds the user and the test token from the uid held at the time of the call.
 */
#include "test_token_identity.h"

#include "fakecloud_fixture.h"

std::optional<IdentityUser> TestTokenIdentity::currentUser() const
{
    if (m_uid.isEmpty())
        return std::nullopt;
    IdentityUser user;
    user.uid = m_uid;
    return user;
}

QCoro::Task<QString> TestTokenIdentity::idToken(bool forceRefresh)
{
    // A forced refresh changes just this count; the token stays the same.
    forcedRefreshes += forceRefresh ? 1 : 0;
    co_return FakeCloudFixture::testToken(m_uid);
}
