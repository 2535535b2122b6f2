// End to end over loopback: one prompt fanned out to sixteen models that each stream a
// 50 KB answer as fast as the socket allows, against the fake model-routing service.
// The fake runs on a thread of its own, so that its work does not count as the engine's.
//
// Every CPU figure is the interface thread's own (CLOCK_THREAD_CPUTIME_ID, user and
// system), never the process's: the fake server, Qt's network threads and the network
// reader threads that read and parse each stream (NetworkThreads) are left out; the
// interface thread sees a stream only as its start and its result.
// Every counter is the median across the iterations (or repetitions) of its benchmark.
// The process keeps the application's heap settings (tuneHeapForLargeTexts).
//
//   BM_SixteenStreams/wal/paced  wall time of the whole run (launch gap 0) and of one
//                            stream alone; counters: peak requests open at the server at
//                            once, single_ms, sixteen_ms and their ratio (the ratio of the
//                            two medians). wal:1 is the application's own mode (WAL,
//                            synchronous=NORMAL); wal:0 switches the file to a rollback
//                            journal with synchronous=FULL, to show what that costs; with
//                            paced:1 each answer arrives over about 1.3 s instead of at
//                            socket speed.
//   BM_AnswerThreadCpu/<wal> interface-thread CPU for one 50 KB answer from the launch of
//                            its call to its stored row and patched pane: request assembly,
//                            handing the request to a reader thread and taking its result,
//                            answer handling, table files, the database writes, and the
//                            benchmark's own 1 ms poll for the end of the run (a few
//                            microseconds a wake-up). Counters: user_ms, the user-space
//                            part (getrusage, in steps of the kernel's tick); page_faults,
//                            the thread's minor page faults (first touches of fresh pages).
//   BM_AnswerHandling/<wal>  interface-thread CPU from an answer's last byte to its stored
//                            row and patched pane: the stream's final event is held back
//                            until the rest has been read, so the interval holds only the
//                            end of the answer. Counter user_ms: the user-space part.
//
// For instruction counts, run under callgrind with collection limited to one call's launch
// and its whole answer handling (handleAnswer is inlined into the coroutine), e.g.
// --toggle-collect='*_executeSingleModelCall*' --benchmark_filter=BM_AnswerHandling.
#include "app_state.h"
#include "app_timings.h"
#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/wal_checkpointer.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "fake_cloud_thread.h"
#include "heap_tuning.h"
#include "median.h"
#include "test_environment.h"
#include "thread_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sys/resource.h>
#include <vector>

using namespace PromptEngine;
using namespace bench_cloud;

namespace {

struct CpuTimes
{
    double threadMs = 0;
    double userMs = 0;
    long pageFaults = 0; // minor faults: first touches of fresh memory pages
};

// The calling thread's CPU time; called on the interface thread only.
CpuTimes cpuNow()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {threadCpuMs(), usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3, usage.ru_minflt};
}

CloudThread *cloud = nullptr;

void useWal(bool wal)
{
    SqliteDatabase &db = SQLiteManager::database();
    // SQLite refuses to leave WAL mode while the checkpoint's own connection is open.
    WalCheckpointer::instance().waitUntilIdle();
    db.query(wal ? QStringLiteral("PRAGMA journal_mode=WAL;") : QStringLiteral("PRAGMA journal_mode=DELETE;"));
    db.execute(wal ? QStringLiteral("PRAGMA synchronous=NORMAL;") : QStringLiteral("PRAGMA synchronous=FULL;"));
}

struct RunFigures
{
    double wallMs = 0;
    double threadCpuMs = 0;
    double userMs = 0;
    double pageFaults = 0;
};

// Runs one prompt to its end: its wall time and the interface thread's CPU time.
RunFigures runPrompt(const QStringList &ids)
{
    static qint64 chatId = 1;
    ++chatId;
    SQLiteManager::instance().createChat(chatId);
    const qint64 promptId = SQLiteManager::instance().savePrompt(chatId, QString(), QStringLiteral("Compare them"));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
        if (PromptEngine::modelCallsInFlight() == 0)
            loop.quit();
    });
    const CpuTimes cpuBefore = cpuNow();
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<> run = fireParallelOpenRouterRequests(QStringLiteral("sk-bench"), QStringLiteral("Compare them"),
                                                       chatId, promptId, ids, {}, 1440, QString());
    poll.start(1);
    loop.exec();
    const CpuTimes cpuAfter = cpuNow();
    return {clock.nsecsElapsed() / 1e6, cpuAfter.threadMs - cpuBefore.threadMs, cpuAfter.userMs - cpuBefore.userMs,
            double(cpuAfter.pageFaults - cpuBefore.pageFaults)};
}

void BM_SixteenStreams(benchmark::State &state)
{
    appTimings().launchGapMs = 0;
    useWal(state.range(0) != 0);
    const bool paced = state.range(1) != 0;
    std::vector<double> single;
    std::vector<double> sixteen;
    std::vector<double> peak;
    for (auto _ : state) {
        single.push_back(runPrompt(models(1, paced)).wallMs);
        cloud->takePeak();
        sixteen.push_back(runPrompt(models(kModels, paced)).wallMs);
        peak.push_back(cloud->takePeak());
        state.SetIterationTime(sixteen.back() / 1e3);
    }
    state.counters["peak_open"] = median(peak);
    state.counters["single_ms"] = median(single);
    state.counters["sixteen_ms"] = median(sixteen);
    state.counters["ratio"] = median(sixteen) / median(single);
}
BENCHMARK(BM_SixteenStreams)
    ->ArgNames({"wal", "paced"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

void BM_AnswerThreadCpu(benchmark::State &state)
{
    appTimings().launchGapMs = 0;
    useWal(state.range(0) != 0);
    std::vector<double> cpu;
    std::vector<double> user;
    std::vector<double> faults;
    for (auto _ : state) {
        const RunFigures run = runPrompt(models(1));
        cpu.push_back(run.threadCpuMs);
        user.push_back(run.userMs);
        faults.push_back(run.pageFaults);
        state.SetIterationTime(cpu.back() / 1e3);
    }
    state.counters["thread_cpu_ms"] = median(cpu);
    state.counters["user_ms"] = median(user);
    state.counters["page_faults"] = median(faults);
}
BENCHMARK(BM_AnswerThreadCpu)
    ->ArgName("wal")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

void BM_AnswerHandling(benchmark::State &state)
{
    appTimings().launchGapMs = 0;
    useWal(state.range(0) != 0);
    CpuTimes before;
    cloud->onRequest([&before] {
        // Half-way through the hold: everything but the final event has been read.
        QTimer::singleShot(kHoldLastMs / 2, [&before] { before = cpuNow(); });
    });
    std::vector<double> userMs;
    for (auto _ : state) {
        runPrompt({kHeldModel});
        const CpuTimes after = cpuNow();
        state.SetIterationTime((after.threadMs - before.threadMs) / 1e3);
        userMs.push_back(after.userMs - before.userMs);
    }
    cloud->onRequest({});
    state.counters["user_ms"] = median(userMs);
}
BENCHMARK(BM_AnswerHandling)
    ->ArgName("wal")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeTexts(); // as the application does
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    SQLiteManager::initialize();
    CloudThread cloudThread;
    cloud = &cloudThread;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cloud = nullptr;
    SQLiteManager::closeDatabase();
    return 0;
}
