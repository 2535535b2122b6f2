#pragma once

#include "custom_code/actions/action_result.h"

#include <QString>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

// Hands a checkout page to the browser: the empty text when it did, otherwise why not
// (for the log, never shown).
using CheckoutPageOpener = std::function<QString(const QString &url)>;

// What a screen shows when no checkout page could be opened.
QString checkoutFailedText();

// Opens the checkout page the service gave: its address on success; no address, an
// empty one or one the browser was not given is a failure with checkoutFailedText().
ActionValue<QString> openCheckoutPage(const std::optional<QString> &url, const CheckoutPageOpener &open);

// Buys prepaid credit: asks the service for a checkout page of `creditAmount` US dollars
// (sent as it is) and opens it; gives the page's address.
QCoro::Task<ActionValue<QString>> startCreditCheckout(double creditAmount, CheckoutPageOpener open);
