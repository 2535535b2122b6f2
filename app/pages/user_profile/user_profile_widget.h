#pragma once

#include "pages/page_placeholder.h"

class UserProfile : public PagePlaceholder
{
    Q_OBJECT
public:
    UserProfile();
};
