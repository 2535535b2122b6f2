#include "chat_history_widget.h"

ChatHistory::ChatHistory()
    : PagePlaceholder(QStringLiteral("ChatHistory"))
{
    setObjectName(QStringLiteral("ChatHistory"));
}
