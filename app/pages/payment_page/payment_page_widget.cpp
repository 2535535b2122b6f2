#include "payment_page_widget.h"

PaymentPage::PaymentPage()
    : PagePlaceholder(QStringLiteral("PaymentPage"))
{
    setObjectName(QStringLiteral("PaymentPage"));
}
