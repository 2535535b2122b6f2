#include "auth_3_login_widget.h"

Auth3Login::Auth3Login()
    : PagePlaceholder(QStringLiteral("auth_3_Login"))
{
    setObjectName(QStringLiteral("Auth3Login"));
}
