/*
 * Runs UsageTable against a SQLite ledger: a test writes rows into usage_log, shows the view and
 * compares the lines, message and footnote it presents. The view reads the ledger when it is shown
 * and again when its refresh button is clicked, so rows must be in place before one of those
 * moments. init opens a differently named user database before each test function and data row,
 * and cleanup drops the view ahead of the shell. The money and day formatters are called directly.
 */
#include "backend/sqlite/sqlite_manager.h"
#include "components/usage_table/usage_table.h"
#include "custom_code/actions/prompt_engine/usage_ledger.h"
#include "screen_shots.h"
#include "shell_fixture.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/ts_appearance.h"

#include <QDate>
#include <QTest>

namespace {

const QString kDash = QStringLiteral("\u2014");

QString thisMonth()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// "00" is no day of any month, so the row counts for the month but never for today.
QString earlierDayThisMonth()
{
    return thisMonth() + QStringLiteral("-00");
}

void ensureLedger()
{
    PromptEngine::ensureUsageLogTable(SQLiteManager::database());
}

// Writes one ledger row straight through SQL. The month is cut from the day, so "2025-02-03" is
// stored with month "2025-02" and the two columns cannot disagree. Brand "Claude" gets the model
// id "claude/m". A promptId of 0 marks usage that belongs to no prompt.
void addUsage(qint64 promptId, const QString &day, const QString &brand, double cost)
{
    ensureLedger();
    SQLiteManager::database().execute(
        QStringLiteral("INSERT INTO usage_log (prompt_id, created_at, day, month, model_id, brand, cost) VALUES (?, ?, ?, "
                       "?, ?, ?, ?);"),
        {promptId, day + QStringLiteral(" 10:00:00"), day, day.left(7), brand.toLower() + QStringLiteral("/m"), brand,
         cost});
}

} // namespace

class TestUsageTable : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<UsageTable> m_view;

    // Showing the new view makes it load what the ledger holds at that moment. The reference stays
    // valid until cleanup or another call replaces m_view.
    UsageTable &shownView()
    {
        m_view = std::make_unique<UsageTable>();
        m_view->resize(700, 400);
        m_view->show();
        return *m_view;
    }

private slots:
    void init()
    {
        m_shell = std::make_unique<ShellFixture>();
        SQLiteManager::initialize();
        // Static, so the number keeps rising across tests: usage_1, usage_2 and so on. A repeated
        // name could bring back rows of an earlier test.
        static int count = 0;
        SQLiteManager::openUserDatabase(QStringLiteral("usage_%1").arg(++count));
    }
    void cleanup()
    {
        m_view.reset();
        m_shell.reset();
    }

    void spinnerUntilTheFirstLoad()
    {
        UsageTable view;
        QVERIFY(view.isShowingSpinner());
        QVERIFY(!view.refreshButton()->isEnabled());
        // The checks below follow without waiting on the event loop, so the first load must
        // complete inside show().
        view.show();
        QVERIFY(!view.isShowingSpinner());
        QVERIFY(view.refreshButton()->isEnabled());
    }

    void emptyLedger()
    {
        // No row was added and usage_log was not created here, so the view must treat that as
        // empty and not as an error. The footnote then has no "since" date.
        UsageTable &view = shownView();
        QCOMPARE(view.messageText(), QStringLiteral("No usage this month yet. Send a prompt and it shows up here."));
        QCOMPARE(view.footnoteText(), QStringLiteral("Costs as charged by OpenRouter, counted on this computer."));
        QVERIFY(view.shownLines().isEmpty());
    }

    void earlierMonthsOnly()
    {
        // Both rows miss the current month, hence the empty message, yet the older of the two days
        // still becomes the footnote's start date.
        addUsage(4, QStringLiteral("2025-02-03"), QStringLiteral("Claude"), 0.5);
        addUsage(5, QStringLiteral("2025-03-07"), QStringLiteral("Gemini"), 0.25);
        UsageTable &view = shownView();
        QCOMPARE(view.messageText(), QStringLiteral("No usage this month yet. Send a prompt and it shows up here."));
        QCOMPARE(view.footnoteText(),
                 QStringLiteral("Costs as charged by OpenRouter, counted on this computer since 3 Feb 2025."));
    }

    void lastPromptTodayAndMonth()
    {
        // Prompt 2 is the last one, so its $0.25 fills the ChatGPT cell and Claude gets a dash.
        // Claude's month is 1.00 + 0.50 = 1.50, and ChatGPT's day is 0.25 + 0.0001234 = 0.2501234.
        // The total line adds up each column: 0.50 + 0.2501234 = 0.7501234 for today.
        addUsage(0, earlierDayThisMonth(), QStringLiteral("Claude"), 1.0);
        addUsage(1, today(), QStringLiteral("Claude"), 0.5);
        addUsage(2, today(), QStringLiteral("ChatGPT"), 0.25);
        addUsage(0, today(), QStringLiteral("ChatGPT"), 0.0001234); // no prompt: not the last prompt's
        UsageTable &view = shownView();
        QCOMPARE(view.shownLines(),
                 (QList<QStringList>{{"AI", "Last prompt", "Today", "This month"},
                                     {"Claude", kDash, "$0.50", "$1.50"},
                                     {"ChatGPT", "$0.25", "$0.2501234", "$0.2501234"},
                                     {"Total", "$0.25", "$0.7501234", "$1.7501234"}}));
        QVERIFY(view.messageText().isEmpty());

        // A last prompt of an earlier month counts on no line of this month.
        addUsage(3, QStringLiteral("2025-01-15"), QStringLiteral("Claude"), 9.0);
        QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
        QCOMPARE(view.shownLines().at(1), (QStringList{"Claude", kDash, "$0.50", "$1.50"}));
        QCOMPARE(view.shownLines().at(2), (QStringList{"ChatGPT", kDash, "$0.2501234", "$0.2501234"}));
        // Prompt 3 exists but spent nothing this month, so the total reads $0.00 and not a dash.
        QCOMPARE(view.shownLines().at(3).at(1), QStringLiteral("$0.00"));
        QCOMPARE(view.footnoteText(),
                 QStringLiteral("Costs as charged by OpenRouter, counted on this computer since 15 Jan 2025."));
    }

    void olderLedgerGetsItsPromptColumn()
    {
        // Created by hand without prompt_id instead of through ensureLedger. The load has to cope
        // with the missing column: error() stays empty and the $2.00 row still appears.
        SQLiteManager::database().execute(QStringLiteral(
            "CREATE TABLE usage_log (id INTEGER PRIMARY KEY AUTOINCREMENT, created_at TEXT NOT NULL, day TEXT NOT NULL, "
            "month TEXT NOT NULL, model_id TEXT NOT NULL, brand TEXT NOT NULL, cost REAL NOT NULL DEFAULT 0);"));
        SQLiteManager::database().execute(
            QStringLiteral("INSERT INTO usage_log (created_at, day, month, model_id, brand, cost) VALUES ('x', ?, ?, "
                           "'qwen/q', 'Qwen', 2);"),
            {today(), thisMonth()});
        UsageTable &view = shownView();
        QVERIFY(view.error().isEmpty());
        QCOMPARE(view.shownLines().at(1), (QStringList{"Qwen", kDash, "$2.00", "$2.00"}));
        QCOMPARE(view.shownLines().at(2).at(1), kDash); // no prompt yet: no last-prompt total
    }

    void closedDatabaseKeepsTheEarlierFigures()
    {
        addUsage(1, today(), QStringLiteral("Claude"), 0.5);
        UsageTable &view = shownView();
        QCOMPARE(view.rows().size(), 1);
        // Makes the next load fail. The lines on screen give way to the message, while rows()
        // keeps the row loaded before and the button is enabled again for another try.
        SQLiteManager::closeDatabase();
        QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
        QCOMPARE(view.messageText(), QStringLiteral("Usage could not be loaded."));
        QVERIFY(view.shownLines().isEmpty());
        QCOMPARE(view.rows().size(), 1);
        QVERIFY(view.refreshButton()->isEnabled());

        // A load before any database was opened fails the same way.
        UsageTable unopened;
        unopened.show();
        QCOMPARE(unopened.messageText(), QStringLiteral("Usage could not be loaded."));
    }

    // Amounts keep at least two and at most eight decimals, without trailing zeros past the
    // second. 0.123456789 rounds to 0.12345679, 0.000000001 rounds away to $0.00, and a negative
    // amount is shown as zero.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "$0.00";
        QTest::newRow("below zero") << -1.0 << "$0.00";
        QTest::newRow("half") << 0.5 << "$0.50";
        QTest::newRow("one and a half") << 1.5 << "$1.50";
        QTest::newRow("whole") << 12.0 << "$12.00";
        QTest::newRow("small") << 0.0001234 << "$0.0001234";
        QTest::newRow("rounded to eight") << 0.123456789 << "$0.12345679";
        QTest::newRow("below the eighth decimal") << 0.000000001 << "$0.00";
        QTest::newRow("large") << 1234.5 << "$1234.50";
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(UsageTable::_money(amount), expected);
    }

    // Three dash-separated parts with a real month are rewritten, and the day loses its leading
    // zero. Month 0, month 13, slashes or a fourth part make the stored text come back unchanged.
    void prettyDay_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day") << "2025-03-07" << "7 Mar 2025";
        QTest::newRow("December") << "2024-12-31" << "31 Dec 2024";
        QTest::newRow("month 13") << "2025-13-01" << "2025-13-01";
        QTest::newRow("month 0") << "2025-00-01" << "2025-00-01";
        QTest::newRow("other shape") << "2025/03/07" << "2025/03/07";
        QTest::newRow("four parts") << "2025-03-07-1" << "2025-03-07-1";
    }
    void prettyDay()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(UsageTable::_prettyDay(stored), expected);
        QCOMPARE(UsageTable::_two(7), QStringLiteral("07"));
        QCOMPARE(UsageTable::_two(123), QStringLiteral("123"));
    }

    void screenshots_data() { addScreenShotRows(); }
    // Saves pictures without comparing them. screenshots_data has to supply the language and dark
    // columns fetched below.
    void screenshots()
    {
        if (screenShotFolder().isEmpty())
            QSKIP("set ORVANE_SHOTS to a folder to save the usage view's pictures");
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TsAppearance appearance;
        addUsage(0, today(), QStringLiteral("Claude"), 1.0);
        addUsage(1, today(), QStringLiteral("Claude"), 0.5);
        addUsage(2, today(), QStringLiteral("ChatGPT"), 0.25);
        addUsage(2, today(), QStringLiteral("Gemini"), 0.0001234);
        QWidget page;
        applyScreenShotLook(&page, language, dark);
        auto *view = new UsageTable(&page);
        page.resize(900, 360);
        view->setGeometry(24, 24, 852, 312);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(saveScreenShot(&page, QStringLiteral("usage"), language, dark));
    }
};

QTEST_MAIN(TestUsageTable)
#include "tst_usage_table.moc"
