// The chat history over a user database of 1,000 and of 10,000 chats (the argument),
// offscreen, timed on the UI thread (the only thread the app runs its work on):
// - BM_OpenToFirstPaint: from creating the screen (what the go to "ChatHistory" does)
//   through its first query and the grab of the painted window; query_ms is the list's
//   query alone.
// - BM_SearchKeystroke: one keystroke in the search field through the repainted
//   window, for each character of a typed word, twice over (the first ones still match
//   every chat); query_ms is the list's query alone for the same texts.
// Each iteration's time is measured by hand (manual time, wall clock); cpu_ms is the
// UI thread's own processor time for the same span, which other work on a shared
// machine does not inflate. Take medians over repetitions.
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/stores/chats_store.h"
#include "pages/chat_history/chat_history_widget.h"
#include "pages/chat_history/history_list.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

const QString kTypedWord = QStringLiteral("Chat 1234");

// Each count has a database of its own, seeded once.
void openChats(int count)
{
    SQLiteManager::openUserDatabase(QStringLiteral("bench_history_%1").arg(count));
    SqliteDatabase &db = SQLiteManager::database();
    if (db.query(QStringLiteral("SELECT COUNT(*) AS n FROM chats")).first().value(QStringLiteral("n")).toInt() == count)
        return;
    db.execute(QStringLiteral("DELETE FROM chats"));
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO chats (id, title, created_at, updated_at, is_starred) "
                              "SELECT i, 'Chat ' || i, datetime('2024-01-01', '+' || i || ' seconds'), "
                              "datetime('2024-02-01', '+' || i || ' seconds'), i % 7 = 0 FROM n"),
               {count});
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double queryMs(const QString &search)
{
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(listChats(false, search));
    return msSince(timer);
}

void BM_OpenToFirstPaint(benchmark::State &state)
{
    const int count = int(state.range(0));
    openChats(count);
    double query = 0;
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        QWidget window;
        window.resize(1280, 800);
        auto *page = new ChatHistory(&window);
        page->resize(window.size());
        window.show();
        benchmark::DoNotOptimize(window.grab());
        cpu += threadCpuMs() - cpuStart;
        state.SetIterationTime(msSince(timer) / 1e3);
        if (page->list()->count() != count)
            state.SkipWithError("the list is not complete");
        query += queryMs(QString());
        QCoreApplication::processEvents();
    }
    state.counters["query_ms"] = query / double(state.iterations());
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchKeystroke(benchmark::State &state)
{
    openChats(int(state.range(0)));
    QWidget window;
    window.resize(1280, 800);
    auto *page = new ChatHistory(&window);
    page->resize(window.size());
    window.show();
    window.grab();
    QLineEdit *field = page->searchField();
    double query = 0;
    double cpu = 0;
    qsizetype keystrokes = 0;
    for (auto _ : state) {
        const QString typed = kTypedWord.left(keystrokes % kTypedWord.size() + 1);
        if (typed.size() == 1) {
            state.PauseTiming();
            field->clear();
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        field->insert(typed.right(1));
        benchmark::DoNotOptimize(window.grab());
        cpu += threadCpuMs() - cpuStart;
        state.SetIterationTime(msSince(timer) / 1e3);
        query += queryMs(typed);
        ++keystrokes;
    }
    state.counters["query_ms"] = query / double(state.iterations());
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_SearchKeystroke)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(18);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ShellFixture shell;
    SQLiteManager::initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
