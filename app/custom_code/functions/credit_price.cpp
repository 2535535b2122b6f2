/*
 * Prices a credit purchase and reads a typed amount, which must also survive the price formula.
 */
#include "credit_price.h"

#include <cmath>

CreditPriceSummary creditPriceSummary(double credit)
{
    // A credit of 20 gives 23.37 / 0.959, about 24.37, so a fee of about 4.37.
    const double total = (credit * 1.155 + 0.27) / 0.959;
    return {credit, total - credit, total};
}

double customCreditAmount(const QString &text)
{
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return kMinimumCreditAmount;
    const CreditPriceSummary summary = creditPriceSummary(amount);
    if (!std::isfinite(summary.fee) || !std::isfinite(summary.total))
        return kMinimumCreditAmount;
    return amount;
}
