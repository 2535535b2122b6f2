#include "auth_3_verifyemail_widget.h"

Auth3Verifyemail::Auth3Verifyemail()
    : PagePlaceholder(QStringLiteral("auth_3_verifyemail"))
{
    setObjectName(QStringLiteral("Auth3Verifyemail"));
}
