// The usage view over a ledger of 100,000 rows (16 brands, 13 months ending with the
// current one, about 7,700 rows in it), offscreen, timed on the UI thread:
// - BM_LoadToPaint: UsageTable::_load (its five statements, the rows and totals, the
//   rebuilt table) through the grab of the painted view, on a view already shown.
// - BM_Statement: one of the view's statements alone, prepared, bound, stepped to the
//   end and read into rows, as the view runs it: 1 create table, 2 table_info,
//   3 last prompt, 4 per brand, 5 MIN(day).
// Each runs on three copies of the ledger: "none" without an index, "month" with
// "idx_usage_log_month" on (month, brand) as the prompt engine makes it, and "month+day"
// with an index on "day" as well. Each iteration's time is measured by hand (manual
// time); take the medians of the repetitions, and read them as figures of a machine
// shared with other builds.
#include "backend/sqlite/sqlite_manager.h"
#include "components/usage_table/usage_table.h"
#include "custom_code/actions/prompt_engine/usage_statements.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

namespace UsageStatements = PromptEngine::UsageStatements;

constexpr int kRows = 100000;
const char *const kVariants[] = {"none", "month", "month+day"};

QString monthText(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-') + UsageTable::_two(date.month());
}

// Rows spread evenly over the 13 months in time order, each prompt answered by up to
// 16 brands, so the newest prompt falls in the current month.
void seedLedger()
{
    SqliteDatabase &db = SQLiteManager::database();
    db.execute(UsageStatements::createTable);
    if (db.query(QStringLiteral("SELECT COUNT(*) AS n FROM usage_log;")).first().value(QStringLiteral("n")).toInt() >= kRows)
        return;
    const QDate first = QDate::currentDate().addMonths(-12);
    const QDate start(first.year(), first.month(), 1);
    const qint64 days = start.daysTo(QDate::currentDate()) + 1;
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                   "INSERT INTO usage_log (prompt_id, created_at, day, month, model_id, brand, cost, prompt_tokens, "
                   "completion_tokens) "
                   "SELECT i / 16 + 1, date(?, '+' || (i * ? / ?) || ' days') || ' 10:00:00', "
                   "date(?, '+' || (i * ? / ?) || ' days'), substr(date(?, '+' || (i * ? / ?) || ' days'), 1, 7), "
                   "'vendor' || (i % 16) || '/model', 'Brand' || (i % 16), (i % 97) / 10000.0, 100, 200 FROM n;"),
               {kRows, start.toString(Qt::ISODate), days, kRows, start.toString(Qt::ISODate), days, kRows,
                start.toString(Qt::ISODate), days, kRows});
}

// Reopens only for another variant, so the repetitions of one benchmark share a warm cache.
void openVariant(int variant)
{
    static int opened = -1;
    if (opened == variant)
        return;
    opened = variant;
    SQLiteManager::openUserDatabase(QStringLiteral("bench_usage_%1").arg(variant));
    seedLedger();
    SqliteDatabase &db = SQLiteManager::database();
    if (variant >= 1)
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_usage_log_month ON usage_log (month, brand);"));
    if (variant >= 2)
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_usage_log_day ON usage_log (day);"));
    db.execute(QStringLiteral("ANALYZE;"));
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_LoadToPaint(benchmark::State &state)
{
    const int variant = int(state.range(0));
    openVariant(variant);
    state.SetLabel(kVariants[variant]);
    QWidget window;
    window.resize(900, 700);
    auto *view = new UsageTable(&window);
    view->setGeometry(0, 0, 900, 700);
    window.show();
    window.grab();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view->_load();
        benchmark::DoNotOptimize(window.grab());
        state.SetIterationTime(msSince(timer) / 1e3);
        if (view->rows().size() != 16 || !view->error().isEmpty())
            state.SkipWithError("the view did not load the ledger");
    }
}
BENCHMARK(BM_LoadToPaint)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Statement(benchmark::State &state)
{
    const int statement = int(state.range(0));
    const int variant = int(state.range(1));
    openVariant(variant);
    state.SetLabel(kVariants[variant]);
    SqliteDatabase &db = SQLiteManager::database();
    const QDate now = QDate::currentDate();
    const QString month = monthText(now);
    const QString today = month + QLatin1Char('-') + UsageTable::_two(now.day());
    const qint64 lastPrompt =
        db.query(UsageStatements::lastPrompt).first().value(QStringLiteral("prompt_id")).toLongLong();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        switch (statement) {
        case 1: db.execute(UsageStatements::createTable); break;
        case 2: benchmark::DoNotOptimize(db.query(UsageStatements::tableInfo)); break;
        case 3: benchmark::DoNotOptimize(db.query(UsageStatements::lastPrompt)); break;
        case 4: benchmark::DoNotOptimize(db.query(UsageStatements::perBrand, {lastPrompt, today, month})); break;
        default: benchmark::DoNotOptimize(db.query(UsageStatements::firstDay)); break;
        }
        state.SetIterationTime(msSince(timer) / 1e3);
    }
}
BENCHMARK(BM_Statement)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.info=false"));
    ShellFixture shell;
    SQLiteManager::initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
