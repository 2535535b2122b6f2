#include "auth_3_create_widget.h"

Auth3Create::Auth3Create()
    : PagePlaceholder(QStringLiteral("auth_3_Create"))
{
    setObjectName(QStringLiteral("Auth3Create"));
}
