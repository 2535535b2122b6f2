#pragma once

#include "pages/page_placeholder.h"

class PaymentPage : public PagePlaceholder
{
    Q_OBJECT
public:
    PaymentPage();
};
