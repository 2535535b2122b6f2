#pragma once

#include <QString>

// What a credit purchase costs: the credit itself, the service fee and the total to pay,
// unrounded. total = (credit × 1.155 + 0.27) ÷ 0.959 in that order; fee = total − credit.
struct CreditPriceSummary
{
    double credit = 0;
    double fee = 0;
    double total = 0;
};
CreditPriceSummary creditPriceSummary(double credit);

// The smallest credit a checkout may buy, in US dollars.
constexpr double kMinimumCreditAmount = 20.0;

// The credit that a custom-amount text stands for: the text read as a decimal number
// (surrounding blanks ignored). A text that is no number, or whose number, fee or total
// would not be finite ("nan", "1e400", "1.7e308"), gives the minimum, 20.
double customCreditAmount(const QString &text);
