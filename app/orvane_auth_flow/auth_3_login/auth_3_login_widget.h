#pragma once

#include "pages/page_placeholder.h"

class Auth3Login : public PagePlaceholder
{
    Q_OBJECT
public:
    Auth3Login();
};
