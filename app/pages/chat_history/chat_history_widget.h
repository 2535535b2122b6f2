#pragma once

#include "pages/page_placeholder.h"

class ChatHistory : public PagePlaceholder
{
    Q_OBJECT
public:
    ChatHistory();
};
