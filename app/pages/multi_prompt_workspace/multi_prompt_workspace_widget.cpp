#include "multi_prompt_workspace_widget.h"

MultiPromptWorkspace::MultiPromptWorkspace()
    : PagePlaceholder(QStringLiteral("MultiPromptWorkspace"))
{
    setObjectName(QStringLiteral("MultiPromptWorkspace"));
}
