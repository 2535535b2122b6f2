/*
 * Runs the pricing functions against fixed figures: credit amounts through the summary and the
 * number formatter, typed texts through the amount parser, and seat positions through the plan
 * list. Prices of plans are texts holding whole numbers, while credit amounts are doubles.
 */
#include "custom_code/functions/corporate_plans.h"
#include "custom_code/functions/credit_price.h"
#include "tessel/util/conversions.h"

#include <QTest>

// What a credit purchase costs as the summary shows it, what a typed amount stands for,
// and the plan behind each Team seat range.
class TestCreditPrice : public QObject
{
    Q_OBJECT
private slots:
    void summaryRows_data()
    {
        QTest::addColumn<double>("credit");
        QTest::addColumn<QStringList>("shown"); // credit, fee, total
        // The fee is not a flat share of the credit: 4.37 on 20 is 21.85 percent, while 10.50 on
        // 50 is 21 percent.
        QTest::newRow("20") << 20.0 << QStringList{"$20.00", "$4.37", "$24.37"};
        QTest::newRow("25") << 25.0 << QStringList{"$25.00", "$5.39", "$30.39"};
        QTest::newRow("35") << 35.0 << QStringList{"$35.00", "$7.43", "$42.43"};
        QTest::newRow("50") << 50.0 << QStringList{"$50.00", "$10.50", "$60.50"};
        // Each figure is rounded on its own: fee and credit need not add up to the total.
        QTest::newRow("1234.5") << 1234.5 << QStringList{"$1,234.50", "$252.59", "$1,487.09"};
    }
    void summaryRows()
    {
        QFETCH(double, credit);
        QFETCH(QStringList, shown);
        const CreditPriceSummary summary = creditPriceSummary(credit);
        const QString dollar = QStringLiteral("$");
        // Compares the formatted texts and not the doubles, so rounding to cents and the grouping
        // comma in $1,234.50 are tested as well.
        QCOMPARE((QStringList{formatNumber(summary.credit, dollar), formatNumber(summary.fee, dollar),
                              formatNumber(summary.total, dollar)}),
                 shown);
    }

    void customAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        // Text that gives no usable number falls back to 20, as it does in the other rows that
        // expect 20.
        QTest::newRow("no number") << "abc" << 20.0;
        QTest::newRow("empty") << "" << 20.0;
        // A small amount is returned as typed: 15 stays 15 and is not raised to 20 here.
        QTest::newRow("below the minimum") << "15" << 15.0;
        QTest::newRow("blanks around") << "  42.5 " << 42.5;
        QTest::newRow("nan") << "nan" << 20.0;
        QTest::newRow("inf") << "inf" << 20.0;
        QTest::newRow("overflows") << "1e400" << 20.0;
        // The number itself still fits a double, whose largest value is about 1.8e308, but with a
        // fee of roughly a fifth on top the total would not, so the fallback applies. In the next
        // row 1e308 leaves room for its fee.
        QTest::newRow("total would overflow") << "1.7e308" << 20.0;
        QTest::newRow("largest with a finite total") << "1e308" << 1e308;
        QTest::newRow("grouped digits are no number") << "1,000" << 20.0;
    }
    void customAmounts()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QCOMPARE(customCreditAmount(text), amount);
    }

    void teamSeatRangesByPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("plan"); // key, monthly, yearly, shown
        QTest::newRow("first") << 0 << QStringList{"team_one", "145", "1595", "$145"};
        QTest::newRow("second") << 1 << QStringList{"team_two", "290", "3190", "$290"};
        QTest::newRow("third") << 2 << QStringList{"team_three", "435", "4785", "$435"};
        // A position outside the list, such as -1 for no selection, gives the third plan, so the
        // returned reference has a plan behind it.
        QTest::newRow("any other") << -1 << QStringList{"team_three", "435", "4785", "$435"};
    }
    void teamSeatRangesByPosition()
    {
        QFETCH(int, position);
        QFETCH(QStringList, plan);
        const CorporatePlan &team = teamPlanAt(position);
        QCOMPARE((QStringList{team.key, team.monthlyPrice, team.yearlyPrice, team.shownPrice()}), plan);
    }

    void yearlyPricesAreElevenMonths()
    {
        QCOMPARE(corporatePlans().size(), 6);
        // For example, 145 a month makes 1595 a year. A price changed on one side only fails here.
        for (const CorporatePlan &plan : corporatePlans())
            QCOMPARE(plan.yearlyPrice.toInt(), plan.monthlyPrice.toInt() * 11);
        QCOMPARE(corporatePlan(QStringLiteral("enterprise_plus"))->monthlyPrice, QStringLiteral("2999"));
        // The whole key has to match: team_one is a plan, but with a suffix nothing is found and
        // the result tests as false, so callers have to check it before use.
        QVERIFY(!corporatePlan(QStringLiteral("team_one_monthly")));
    }
};

QTEST_GUILESS_MAIN(TestCreditPrice)
#include "tst_credit_price.moc"
