#pragma once

#include "pages/page_placeholder.h"

class Auth3ForgotPassword : public PagePlaceholder
{
    Q_OBJECT
public:
    Auth3ForgotPassword();
};
