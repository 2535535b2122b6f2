/*
 * Holds the plan table and finds its rows by key or by position. The table is built at the first
 * call and lives as long as the program, so references into it stay valid, while corporatePlan
 * hands out a copy.
 */
#include "corporate_plans.h"

const QList<CorporatePlan> &corporatePlans()
{
    static const QList<CorporatePlan> plans{
        {QStringLiteral("team_one"), QStringLiteral("2-5 users"), QStringLiteral("145"), QStringLiteral("1595")},
        {QStringLiteral("team_two"), QStringLiteral("6-10 users"), QStringLiteral("290"), QStringLiteral("3190")},
        {QStringLiteral("team_three"), QStringLiteral("11-15 users"), QStringLiteral("435"), QStringLiteral("4785")},
        {QStringLiteral("business"), QStringLiteral("16-50 users"), QStringLiteral("999"), QStringLiteral("10989")},
        {QStringLiteral("enterprise"), QStringLiteral("51-100 users"), QStringLiteral("1799"), QStringLiteral("19789")},
        {QStringLiteral("enterprise_plus"), QStringLiteral("101-200 users"), QStringLiteral("2999"),
         QStringLiteral("32989")},
    };
    return plans;
}

std::optional<CorporatePlan> corporatePlan(const QString &key)
{
    for (const CorporatePlan &plan : corporatePlans()) {
        if (plan.key == key)
            return plan;
    }
    return std::nullopt;
}

const CorporatePlan &teamPlanAt(int seatRangeIndex)
{
    // Position 7 or -1 gives row 2, "team_three", so at() stays in range. The Team plans must
    // remain the first three rows, in seat order.
    const int row = seatRangeIndex == 0 || seatRangeIndex == 1 ? seatRangeIndex : 2;
    return corporatePlans().at(row);
}
