#include "auth_3_forgot_password_widget.h"

Auth3ForgotPassword::Auth3ForgotPassword()
    : PagePlaceholder(QStringLiteral("auth_3_ForgotPassword"))
{
    setObjectName(QStringLiteral("Auth3ForgotPassword"));
}
