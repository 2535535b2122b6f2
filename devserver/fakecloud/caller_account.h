#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace fakecloud {

// What the identity service tells the other services of a caller's account.
struct CallerAccount
{
    QString email;
    bool emailVerified = false;
};
using CallerAccountLookup = std::function<std::optional<CallerAccount>(const QString &uid)>;

} // namespace fakecloud
