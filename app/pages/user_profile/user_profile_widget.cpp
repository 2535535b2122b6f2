#include "user_profile_widget.h"

UserProfile::UserProfile()
    : PagePlaceholder(QStringLiteral("UserProfile"))
{
    setObjectName(QStringLiteral("UserProfile"));
}
