/*
 * Gets a page address from the service and passes it to the caller's opener, turning each way this
 * can fail into the same shown text.
 */
#include "checkout_page.h"

#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "log_categories.h"

QString checkoutFailedText()
{
    return QStringLiteral("Couldn't start checkout.");
}

ActionValue<QString> openCheckoutPage(const std::optional<QString> &url, const CheckoutPageOpener &open)
{
    if (!url || url->isEmpty())
        return ActionValue<QString>::failure(checkoutFailedText());
    const QString refused = open(*url);
    if (!refused.isEmpty()) {
        // The opener's reason goes to the log only.
        qCWarning(lcUi).noquote() << refused;
        return ActionValue<QString>::failure(checkoutFailedText());
    }
    return ActionValue<QString>::success(*url);
}

// The opener is taken by value so that it lives on in the coroutine across the co_await.
QCoro::Task<ActionValue<QString>> startCreditCheckout(double creditAmount, CheckoutPageOpener open)
{
    const std::optional<QString> url = co_await callCreateCreditCheckoutSession(creditAmount);
    co_return openCheckoutPage(url, open);
}
