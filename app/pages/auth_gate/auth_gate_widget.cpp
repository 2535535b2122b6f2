#include "auth_gate_widget.h"

AuthGate::AuthGate()
    : PagePlaceholder(QStringLiteral("AuthGate"))
{
    setObjectName(QStringLiteral("AuthGate"));
}
