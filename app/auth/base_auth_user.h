#pragma once

#include "identity_client.h"

#include <QString>
#include <optional>

// The signed-in-user value of the user stream: the account, or none after a sign-out.
struct AuthUserInfo
{
    std::optional<QString> uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
};

class BaseAuthUser
{
public:
    BaseAuthUser() = default;
    explicit BaseAuthUser(std::optional<IdentityUser> user)
        : m_user(std::move(user))
    {
    }

    bool loggedIn() const { return m_user.has_value(); }
    AuthUserInfo authUserInfo() const
    {
        if (!m_user)
            return {};
        return {m_user->uid, m_user->email, m_user->displayName};
    }
    std::optional<QString> uid() const { return authUserInfo().uid; }
    std::optional<QString> email() const { return authUserInfo().email; }
    std::optional<QString> displayName() const { return authUserInfo().displayName; }
    const std::optional<IdentityUser> &user() const { return m_user; }

private:
    std::optional<IdentityUser> m_user;
};

// The one kind of signed-in user of this application.
using OrvaneFirebaseUser = BaseAuthUser;
