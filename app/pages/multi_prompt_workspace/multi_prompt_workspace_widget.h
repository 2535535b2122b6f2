#pragma once

#include "pages/page_placeholder.h"

class MultiPromptWorkspace : public PagePlaceholder
{
    Q_OBJECT
public:
    MultiPromptWorkspace();
};
