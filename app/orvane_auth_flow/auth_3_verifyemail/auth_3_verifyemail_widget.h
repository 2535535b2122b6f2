#pragma once

#include "pages/page_placeholder.h"

class Auth3Verifyemail : public PagePlaceholder
{
    Q_OBJECT
public:
    Auth3Verifyemail();
};
