#pragma once

#include <QList>
#include <QString>

#include <optional>

// The corporate plans on sale: key, seat range and whole-dollar prices as digit texts
// (the yearly price is held as sold, not computed). The purchase screen, the onboarding
// and the change-plan dialog share these keys.
struct CorporatePlan
{
    QString key;          // "team_one", ..., "enterprise_plus"
    QString seatRange;    // "2-5 users" (English; the Team card shows its own translated texts)
    QString monthlyPrice; // "145"
    QString yearlyPrice;  // "1595"

    // The price as a card shows it: "$145".
    QString shownPrice() const { return QStringLiteral("$") + monthlyPrice; }
};

// The six plans, smallest first.
const QList<CorporatePlan> &corporatePlans();
// The plan of a key, or none for an unknown key.
std::optional<CorporatePlan> corporatePlan(const QString &key);
// The Team plan at a seat-range position of the Team card: 0 the first range, 1 the
// second, any other position the third.
const CorporatePlan &teamPlanAt(int seatRangeIndex);
