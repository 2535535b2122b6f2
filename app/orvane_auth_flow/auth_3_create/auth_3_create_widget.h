#pragma once

#include "pages/page_placeholder.h"

class Auth3Create : public PagePlaceholder
{
    Q_OBJECT
public:
    Auth3Create();
};
