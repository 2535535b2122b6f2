// The chat history over a user database of 10,000 chats, offscreen, timed on the UI
// thread (the only thread the app runs its work on):
// - BM_OpenToFirstPaint: from creating the screen (what the go to "ChatHistory" does)
//   through its first query and the grab of the painted window; query_ms is
//   getAllChats alone for the same list.
// - BM_SearchKeystroke: one keystroke in the search field through the repainted
//   window, for each character of a typed word (the first ones still match every
//   chat); query_ms is getAllChats alone for the same texts.
// Each iteration's time is measured by hand (manual time); take medians over
// repetitions, and read them as figures of a machine shared with other builds.
#include "backend/sqlite/sqlite_manager.h"
#include "pages/chat_history/chat_history_widget.h"
#include "pages/chat_history/history_list.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int kChats = 10000;
const QString kTypedWord = QStringLiteral("Chat 1234");

void seedChats()
{
    SQLiteManager::database().execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO chats (id, title, created_at, updated_at, is_starred) "
        "SELECT i, 'Chat ' || i, datetime('2024-01-01', '+' || i || ' seconds'), "
        "datetime('2024-02-01', '+' || i || ' seconds'), i % 7 = 0 FROM n")
                                          .arg(kChats));
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double queryMs(const QString &search)
{
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(SQLiteManager::instance().getAllChats(false, search));
    return msSince(timer);
}

void BM_OpenToFirstPaint(benchmark::State &state)
{
    double query = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget window;
        window.resize(1280, 800);
        auto *page = new ChatHistory(&window);
        page->resize(window.size());
        window.show();
        benchmark::DoNotOptimize(window.grab());
        state.SetIterationTime(msSince(timer) / 1e3);
        if (page->list()->count() != kChats)
            state.SkipWithError("the list is not complete");
        query += queryMs(QString());
        QCoreApplication::processEvents();
    }
    state.counters["query_ms"] = query / double(state.iterations());
}
BENCHMARK(BM_OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchKeystroke(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 800);
    auto *page = new ChatHistory(&window);
    page->resize(window.size());
    window.show();
    window.grab();
    QLineEdit *field = page->searchField();
    double query = 0;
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
        field->insert(typed.right(1));
        benchmark::DoNotOptimize(window.grab());
        state.SetIterationTime(msSince(timer) / 1e3);
        query += queryMs(typed);
        ++keystrokes;
    }
    state.counters["query_ms"] = query / double(state.iterations());
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(18);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ShellFixture shell;
    SQLiteManager::initialize();
    SQLiteManager::openUserDatabase(QStringLiteral("bench_history"));
    seedChats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
