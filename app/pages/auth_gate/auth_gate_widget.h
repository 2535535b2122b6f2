#pragma once

#include "pages/page_placeholder.h"

class AuthGate : public PagePlaceholder
{
    Q_OBJECT
public:
    AuthGate();
};
