/*
 * Checks the usage ledger, the SQLite table usage_log that logUsage() fills and loadUsageSummary()
 * adds up. The first tests pin down the pure helpers that turn a model id, a JSON figure or a date
 * into what a row stores. The later ones write rows, then read them back through ledger() or as a
 * summary. All of them share the one database behind SQLiteManager, so init() opens it when needed
 * and drops the table before each run. A test therefore starts without a ledger and sees only rows
 * it wrote itself.
 */
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/usage_ledger.h"
#include "log_capture.h"
#include "log_categories.h"
#include "test_environment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>
#include <stdexcept>

using namespace PromptEngine;

namespace {

// Asks the manager on each call instead of keeping a reference, because some tests close the
// database and init() opens it again.
SqliteDatabase &db()
{
    return SQLiteManager::database();
}

// Rows come back in the order they were written, so at(0) is a test's first write. A refused
// figure reads as zero rows whether or not the table was made on the way.
QList<SqlRow> ledger()
{
    try {
        return db().query(QStringLiteral("SELECT * FROM usage_log ORDER BY id;"));
    } catch (const SqliteError &) {
        return {}; // no table: nothing was ever written
    }
}

// Text that does not parse, or is not an object, becomes an empty object, so a typo in a literal
// acts like a usage report without figures.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// One row as the writer stores it, at ten in the morning of the day.
void logCost(const QString &modelId, double cost, qint64 promptId, const QDate &day)
{
    // The explicit time ties the row's day and month to the given date instead of the clock. A
    // promptId of 0 stands for a row that names no prompt.
    logUsage(modelId, QJsonObject{{QStringLiteral("cost"), cost}}, promptId, QDateTime(day, QTime(10, 0)));
}

// SQLite keeps the CREATE statement as text, for tables and indexes alike, so two schemas can be
// compared as strings. An empty result means nothing of that name exists.
QString schemaOf(const QString &name)
{
    const QList<SqlRow> rows = db().query(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?;"), {name});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("sql")).toString();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestUsageLedger : public QObject
{
    Q_OBJECT
private:
    // Lives from initTestCase() to cleanupTestCase(), thus across every opening and closing of the
    // database in between.
    std::unique_ptr<TestEnvironment> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }
    // Runs before each data row too, not just before each test function, so rowRule() can count on
    // finding at most its own row.
    void init()
    {
        if (!SQLiteManager::hasDatabase())
            SQLiteManager::initialize();
        // Dropping the table takes its index and id counter along. IF EXISTS is needed because
        // many tests never create the table.
        db().execute(QStringLiteral("DROP TABLE IF EXISTS usage_log;"));
    }
    void cleanupTestCase()
    {
        // The database is closed before the environment goes, so it is never open without one. In
        // a full run the last test has already closed it, which makes this a second close.
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    // The brand depends on the part before the slash, compared without regard to case. Several
    // platforms may share one brand, as z-ai and zhipuai do.
    void brands_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("brand");
        QTest::newRow("openai") << "openai/gpt-4o"
                                << "ChatGPT";
        QTest::newRow("upper-case platform") << "Anthropic/claude-3.5-sonnet"
                                             << "Claude";
        QTest::newRow("z-ai") << "z-ai/glm-4.5-air"
                              << "GLM";
        QTest::newRow("zhipuai") << "zhipuai/glm-4"
                                 << "GLM";
        QTest::newRow("xiaomi") << "xiaomi/mimo-v2.5-pro"
                                << "MiMo";
        QTest::newRow("microsoft") << "microsoft/phi-4"
                                   << "Copilot";
        // A platform without a brand of its own falls back to its name in lower case, so
        // differently cased ids still land on one summary line.
        QTest::newRow("unknown platform") << "Acme/model"
                                          << "acme";
        QTest::newRow("no slash") << "SoloModel"
                                  << "solomodel";
    }
    void brands()
    {
        QFETCH(QString, modelId);
        QTEST(brandOf(modelId), "brand");
    }

    // Each value is read both ways because the two readers differ: the text "3.5" is 3.5 as a
    // double but 0 as an integer.
    void figures_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::newRow("integer") << QJsonValue(12) << qint64(12) << 12.0;
        // This is 2^53 + 1, the first positive integer a double cannot hold. The integer reader
        // must return it exactly, so it may not go through a double, where it becomes
        // 9007199254740992.
        QTest::newRow("large integer") << QJsonValue(qint64(9007199254740993)) << qint64(9007199254740993)
                                       << 9007199254740992.0;
        QTest::newRow("fraction truncates toward zero") << QJsonValue(-2.7) << qint64(-2) << -2.7;
        QTest::newRow("digit text") << QJsonValue(QStringLiteral("42")) << qint64(42) << 42.0;
        QTest::newRow("fraction text") << QJsonValue(QStringLiteral("3.5")) << qint64(0) << 3.5;
        // The text exceeds the largest qint64, 9223372036854775807, and reads as 0. A JSON number
        // that is too large throws instead, as numbersOutsideTheIntegerRangeAreUnusable() shows.
        QTest::newRow("text out of range") << QJsonValue(QStringLiteral("99999999999999999999")) << qint64(0) << 1e20;
        QTest::newRow("unreadable text") << QJsonValue(QStringLiteral("n/a")) << qint64(0) << 0.0;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(0) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0) << 0.0;
        QTest::newRow("boolean") << QJsonValue(true) << qint64(0) << 0.0;
    }
    void figures()
    {
        QFETCH(QJsonValue, value);
        QTEST(usageInt(value), "asInt");
        QTEST(usageDouble(value), "asDouble");
    }

    void numbersOutsideTheIntegerRangeAreUnusable()
    {
        // 0x1p63 is the tightest case: 9223372036854775808 is one more than the largest qint64.
        // Comparing against that maximum converted to double would miss it, since the conversion
        // rounds up to this very value.
        for (const double bad : {1e300, -1e300, 0x1p63, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
            const QJsonValue value(bad);
            if (!value.isDouble())
                continue; // stored as null: reads as 0
            QVERIFY_THROWS_EXCEPTION(std::range_error, usageInt(value));
        }
        // The range is lopsided: -2^63 is itself the smallest qint64, so the lower bound is
        // included while 2^63 is not.
        QCOMPARE(usageInt(QJsonValue(-0x1p63)), std::numeric_limits<qint64>::min());
    }

    // One millisecond separates the two times, yet day and month both change. Fields are padded to
    // a fixed width, 7 to "07" and 60 ms to ".060", so sorting the texts also sorts the dates.
    void dayAndMonthTexts()
    {
        const QDateTime beforeMidnight(QDate(2025, 3, 31), QTime(23, 59, 59, 999));
        const QDateTime afterMidnight(QDate(2025, 4, 1), QTime(0, 0));
        QCOMPARE(usageDay(beforeMidnight.date()), QStringLiteral("2025-03-31"));
        QCOMPARE(usageDay(afterMidnight.date()), QStringLiteral("2025-04-01"));
        QCOMPARE(usageMonth(beforeMidnight.date()), QStringLiteral("2025-03"));
        QCOMPARE(usageMonth(afterMidnight.date()), QStringLiteral("2025-04"));
        QCOMPARE(usageDay(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
        QCOMPARE(usageCreatedAt(beforeMidnight), QStringLiteral("2025-03-31T23:59:59.999"));
        QCOMPARE(usageCreatedAt(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 60))),
                 QStringLiteral("2025-01-02T03:04:05.060"));
    }

    // A row is due when the cost is above zero or a token count differs from zero. A cost that is
    // not finite, or a count outside the integer range, drops the whole row. Where written is
    // false, the remaining columns are only placeholders that rowRule() never compares.
    void rowRule_data()
    {
        QTest::addColumn<QJsonValue>("usage");
        QTest::addColumn<bool>("written");
        QTest::addColumn<double>("cost");
        QTest::addColumn<qint64>("promptTokens");
        QTest::addColumn<qint64>("completionTokens");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no usage object") << QJsonValue() << false << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("not an object") << QJsonValue(5) << false << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("zero cost, zero tokens")
            << QJsonValue(json(R"({"cost":0,"prompt_tokens":0,"completion_tokens":0})")) << false << 0.0 << qint64(0)
            << qint64(0);
        QTest::newRow("cost without tokens")
            << QJsonValue(json(R"({"cost":0.0125})")) << true << 0.0125 << qint64(0) << qint64(0);
        QTest::newRow("tokens without cost") << QJsonValue(json(R"({"prompt_tokens":10,"completion_tokens":0})"))
                                             << true << 0.0 << qint64(10) << qint64(0);
        QTest::newRow("figures as texts")
            << QJsonValue(json(R"({"cost":"0.5","prompt_tokens":"7","completion_tokens":"3.5"})")) << true << 0.5
            << qint64(7) << qint64(0);
        QTest::newRow("negative cost, no tokens")
            << QJsonValue(json(R"({"cost":-1})")) << false << 0.0 << qint64(0) << qint64(0);
        // Counts are tested for being non-zero, not positive, so -4 is enough for a row and is
        // stored unchanged.
        QTest::newRow("negative tokens are reported")
            << QJsonValue(json(R"({"completion_tokens":-4})")) << true << 0.0 << qint64(0) << qint64(-4);
        QTest::newRow("NaN cost, no tokens")
            << QJsonValue(QJsonObject{{"cost", nan}}) << false << 0.0 << qint64(0) << qint64(0);
        // As text, "nan" still parses to a real NaN, whatever QJsonValue does with a NaN number.
        // The 3 prompt tokens would earn a row alone, but the unusable cost outweighs them.
        QTest::newRow("NaN cost text, tokens")
            << QJsonValue(QJsonObject{{"cost", "nan"}, {"prompt_tokens", 3}}) << false << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("infinite cost text")
            << QJsonValue(QJsonObject{{"cost", "inf"}}) << false << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("infinite cost") << QJsonValue(QJsonObject{{"cost", inf}}) << false << 0.0 << qint64(0)
                                       << qint64(0);
        // The cost of 1 would be enough for a row, but usageInt() throws for 1e300. logUsage()
        // must keep that exception inside and write nothing, not a row with a made-up count.
        QTest::newRow("huge token count")
            << QJsonValue(json(R"({"cost":1,"prompt_tokens":1e300})")) << false << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("huge cost is a number")
            << QJsonValue(json(R"({"cost":1e300})")) << true << 1e300 << qint64(0) << qint64(0);
    }
    void rowRule()
    {
        QFETCH(QJsonValue, usage);
        QFETCH(bool, written);
        logUsage(QStringLiteral("openai/gpt-4o"), usage, 9);
        const QList<SqlRow> rows = ledger();
        QCOMPARE(rows.size(), written ? 1 : 0);
        // Stops here because first() must not be called on an empty list.
        if (!written)
            return;
        const SqlRow &row = rows.first();
        QTEST(row.value(QStringLiteral("cost")).toDouble(), "cost");
        QTEST(row.value(QStringLiteral("prompt_tokens")).toLongLong(), "promptTokens");
        QTEST(row.value(QStringLiteral("completion_tokens")).toLongLong(), "completionTokens");
        QCOMPARE(row.value(QStringLiteral("prompt_id")).toLongLong(), 9);
        QCOMPARE(row.value(QStringLiteral("brand")).toString(), QStringLiteral("ChatGPT"));
    }

    void aRowCarriesItsTimeAndCacheFigures()
    {
        const QDateTime now(QDate(2025, 12, 31), QTime(23, 59, 30, 5));
        logUsage(QStringLiteral("anthropic/claude-3.5-sonnet"),
                 json(R"({"cost":0.002,"prompt_tokens":100,"completion_tokens":20,)"
                      R"("prompt_tokens_details":{"cached_tokens":60,"cache_write_tokens":"15"}})"),
                 3, now);
        // Sixty seconds after 23:59:30.005 on 31 December is 00:00:30.005 on 1 January, so day,
        // month and year all roll over. The details are the number 5 instead of an object, which
        // must read as no cached tokens.
        logUsage(QStringLiteral("anthropic/claude-3.5-sonnet"), json(R"({"cost":0.001,"prompt_tokens_details":5})"), 4,
                 now.addSecs(60));
        const QList<SqlRow> rows = ledger();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-12-31T23:59:30.005"));
        QCOMPARE(rows.at(0).value(QStringLiteral("day")).toString(), QStringLiteral("2025-12-31"));
        QCOMPARE(rows.at(0).value(QStringLiteral("month")).toString(), QStringLiteral("2025-12"));
        QCOMPARE(rows.at(0).value(QStringLiteral("model_id")).toString(),
                 QStringLiteral("anthropic/claude-3.5-sonnet"));
        QCOMPARE(rows.at(0).value(QStringLiteral("brand")).toString(), QStringLiteral("Claude"));
        QCOMPARE(rows.at(0).value(QStringLiteral("cached_tokens")).toLongLong(), 60);
        QCOMPARE(rows.at(0).value(QStringLiteral("cache_write_tokens")).toLongLong(), 15);
        QCOMPARE(rows.at(1).value(QStringLiteral("day")).toString(), QStringLiteral("2026-01-01"));
        QCOMPARE(rows.at(1).value(QStringLiteral("month")).toString(), QStringLiteral("2026-01"));
        QCOMPARE(rows.at(1).value(QStringLiteral("cached_tokens")).toLongLong(), 0);
    }

    void anOldLedgerGainsThePromptIdColumn()
    {
        // The table as it looked without prompt_id and without the month index. The write below
        // has to add the column before it can store 77, and the existing row must survive and read
        // as prompt 0.
        db().execute(QStringLiteral(
            "CREATE TABLE usage_log (id INTEGER PRIMARY KEY AUTOINCREMENT, created_at TEXT NOT NULL, day TEXT NOT "
            "NULL, "
            "month TEXT NOT NULL, model_id TEXT NOT NULL, brand TEXT NOT NULL, cost REAL NOT NULL DEFAULT 0, "
            "prompt_tokens INTEGER NOT NULL DEFAULT 0, completion_tokens INTEGER NOT NULL DEFAULT 0, cached_tokens "
            "INTEGER NOT NULL DEFAULT 0, cache_write_tokens INTEGER NOT NULL DEFAULT 0);"));
        db().execute(QStringLiteral("INSERT INTO usage_log (created_at, day, month, model_id, brand, cost) VALUES "
                                    "('2024-01-01T00:00:00.000', '2024-01-01', '2024-01', 'qwen/q', 'Qwen', 0.1);"));
        logUsage(QStringLiteral("qwen/q"), json(R"({"cost":0.2})"), 77);
        const QList<SqlRow> rows = ledger();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("prompt_id")).toLongLong(), 0);
        QCOMPARE(rows.at(1).value(QStringLiteral("prompt_id")).toLongLong(), 77);
        // Checking again finds the column and changes nothing.
        ensureUsageLogTable(db());
        const auto index = db().query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'idx_usage_log_month';"));
        QCOMPARE(index.size(), 1);
    }

    // The usage view's figures for a day: per brand of that day's month, most expensive
    // first; the last prompt is the newest row naming one, whatever its month.
    void theSummaryOfADay()
    {
        // Claude's March is 1.0 + 0.5 = 1.5, with 0.5 of it today. ChatGPT adds 0.25 + 0.0001234 =
        // 0.2501234, all today, giving 0.7501234 for the day and 1.7501234 for the month. The
        // February row gets no line and shows up only in firstDay.
        const QDate today(2025, 3, 7);
        logCost(QStringLiteral("anthropic/c"), 1.0, 0, QDate(2025, 3, 2));
        logCost(QStringLiteral("anthropic/c"), 0.5, 1, today);
        logCost(QStringLiteral("openai/g"), 0.25, 2, today);
        logCost(QStringLiteral("openai/g"), 0.0001234, 0, today); // names no prompt
        logCost(QStringLiteral("qwen/q"), 3.0, 0, QDate(2025, 2, 28));

        UsageSummary summary = loadUsageSummary(today).value();
        QCOMPARE(summary.rows.size(), 2);
        QCOMPARE(summary.rows.at(0).brand, QStringLiteral("Claude"));
        // The last prompt is 2, which only ChatGPT served, so Claude's line shows nothing for it.
        QCOMPARE(summary.rows.at(0).lastCost, 0.0);
        QCOMPARE(summary.rows.at(0).todayCost, 0.5);
        QCOMPARE(summary.rows.at(0).monthCost, 1.5);
        QCOMPARE(summary.rows.at(1).brand, QStringLiteral("ChatGPT"));
        QCOMPARE(summary.rows.at(1).lastCost, 0.25);
        // The two rows written after prompt 2 carry id 0 and are passed over.
        QCOMPARE(summary.lastPromptId, qint64(2));
        QCOMPARE(summary.lastTotal, 0.25);
        QCOMPARE(summary.todayTotal, 0.7501234);
        QCOMPARE(summary.monthTotal, 1.7501234);
        QCOMPARE(summary.firstDay, QStringLiteral("2025-02-28"));

        // A last prompt of another month counts on no line of this one.
        logCost(QStringLiteral("anthropic/c"), 9.0, 3, QDate(2025, 4, 1));
        summary = loadUsageSummary(today).value();
        QCOMPARE(summary.lastPromptId, qint64(3));
        // Prompt 3 is the newest, but its 9.0 belongs to April. The March summary names the prompt
        // and still leaves its cost out of every total.
        QCOMPARE(summary.lastTotal, 0.0);
        QCOMPARE(summary.monthTotal, 1.7501234);

        summary = loadUsageSummary(QDate(2025, 5, 1)).value();
        QVERIFY(summary.rows.isEmpty());
        // firstDay looks at the whole ledger, so it is set even for a month without rows.
        QCOMPARE(summary.firstDay, QStringLiteral("2025-02-28"));
    }

    // Read before anything was written, the ledger is made in the writer's own shape,
    // its index left to the writer; an older ledger gains its prompt id column.
    void theSummaryMakesTheTableItReads()
    {
        const UsageSummary empty = loadUsageSummary(QDate(2025, 3, 7)).value();
        QVERIFY(empty.rows.isEmpty());
        QCOMPARE(empty.lastPromptId, qint64(0));
        QVERIFY(empty.firstDay.isEmpty());
        // Taken before the drop, so that the table made by reading can be compared with the one
        // logCost() makes next. The texts must match exactly, spacing included.
        const QString madeForTheView = schemaOf(QStringLiteral("usage_log"));
        QVERIFY(schemaOf(QStringLiteral("idx_usage_log_month")).isEmpty());
        db().execute(QStringLiteral("DROP TABLE usage_log;"));
        logCost(QStringLiteral("qwen/q"), 2.0, 0, QDate(2025, 3, 7));
        QCOMPARE(madeForTheView, schemaOf(QStringLiteral("usage_log")));

        db().execute(QStringLiteral("DROP TABLE usage_log;"));
        // This ledger lacks the token columns as well as prompt_id. Its created_at of 'x' is no
        // time at all, so today's cost has to come from the day column.
        db().execute(QStringLiteral(
            "CREATE TABLE usage_log (id INTEGER PRIMARY KEY AUTOINCREMENT, created_at TEXT NOT NULL, day TEXT NOT "
            "NULL, "
            "month TEXT NOT NULL, model_id TEXT NOT NULL, brand TEXT NOT NULL, cost REAL NOT NULL DEFAULT 0);"));
        db().execute(QStringLiteral("INSERT INTO usage_log (created_at, day, month, model_id, brand, cost) VALUES "
                                    "('x', '2025-03-07', '2025-03', 'qwen/q', 'Qwen', 2);"));
        const UsageSummary older = loadUsageSummary(QDate(2025, 3, 7)).value();
        QCOMPARE(older.rows.size(), 1);
        QCOMPARE(older.rows.first().todayCost, 2.0);
        QCOMPARE(older.lastPromptId, qint64(0));
        QCOMPARE(ledger().first().value(QStringLiteral("prompt_id")).toLongLong(), 0);
    }

    void aSummaryWithoutADatabaseFails()
    {
        SQLiteManager::closeDatabase();
        // Capturing starts after the close, so the single expected line can only come from the
        // load. The caller gets a general message, while the detail goes to the log.
        LogCapture log(lcDb());
        const ActionValue<UsageSummary> summary = loadUsageSummary(QDate(2025, 3, 7));
        QVERIFY(!summary);
        QCOMPARE(summary.message(), QStringLiteral("Usage could not be loaded."));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("usage view: load failed: ")));
    }

    void withoutADatabaseNothingIsThrown()
    {
        SQLiteManager::closeDatabase();
        // Nothing is compared: the test passes if logUsage() returns, as an exception leaving the
        // slot would fail it.
        logUsage(QStringLiteral("openai/gpt-4o"), json(R"({"cost":1})"), 1);
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestUsageLedger)
#include "tst_usage_ledger.moc"
