#include "custom_code/actions/table_files.h"
#include "median.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <vector>

namespace {

// An answer of about `bytes` bytes holding one table per 10 kB: a heading, a paragraph
// and a table whose cells need cleaning and quoting; one in ten sits in a code block.
QString answerOfSize(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("Some words about the figures, with a | bar and a - dash. ").repeated(20);
    const QString row = QStringLiteral("| **Smith, John** | [site](https://x.test) | `a\\|b` | say \"hi\" | _it_ |\n");
    QString answer;
    answer.reserve(bytes + 12000);
    for (int t = 0; answer.size() < bytes; ++t) {
        const bool fenced = t % 10 == 9;
        answer += QStringLiteral("## Results part %1\n\n").arg(t) + paragraph + QStringLiteral("\n\n");
        if (fenced)
            answer += QStringLiteral("```\n");
        answer += QStringLiteral("| Name | Link | Code | Quote | Note |\n|:---|---:|:-:|---|---|\n") + row.repeated(110);
        answer += fenced ? QStringLiteral("```\n\n") : QStringLiteral("\n");
    }
    return answer;
}

void BM_TableFilesOfAnswer(benchmark::State &state)
{
    const QString answer = answerOfSize(state.range(0));
    qsizetype tables = 0;
    for (auto _ : state) {
        const auto files = tableFilesOfAnswer(answer);
        tables = files.size();
        benchmark::DoNotOptimize(files.data());
    }
    state.SetComplexityN(answer.size());
    state.SetBytesProcessed(state.iterations() * answer.size());
    state.counters["tables"] = double(tables);
}
BENCHMARK(BM_TableFilesOfAnswer)->Arg(256 << 10)->Arg(512 << 10)->Arg(1 << 20)->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One save on the interface thread (this one) with its event loop running: the part
// before the save hands its files to the file threads (finding and cleaning the tables,
// choosing free names) and the part after (taking the result on this thread and renaming
// the written files into place). The save asks its stillWanted() at the moment it resumes
// here, which marks where the second part begins. Gives the two parts together and the
// wall time from the call to the named files.
struct SaveTimes
{
    double interfaceMs = 0;
    double wallMs = 0;
    QString first;
};

QCoro::Task<void> finishTimed(QCoro::Task<QString> save, SaveTimes &times, std::chrono::steady_clock::time_point &end)
{
    times.first = co_await save;
    end = std::chrono::steady_clock::now();
}

SaveTimes timedSave(const QString &answer)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> resumed;
    SaveTimes times;
    const Clock::time_point start = Clock::now();
    QCoro::Task<QString> save = saveGeneratedTableFile(answer, "Bench model", "Prompt 16-12-2026 09-23-37", [&resumed] {
        resumed = Clock::now();
        return true;
    });
    const Clock::time_point handedOver = Clock::now();
    Clock::time_point end;
    QCoro::waitFor(finishTimed(std::move(save), times, end));
    const auto ms = [](Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); };
    times.interfaceMs = ms(handedOver - start) + (resumed ? ms(end - *resumed) : 0.0);
    times.wallMs = ms(end - start);
    return times;
}

// The whole save, files written to a temporary Documents folder that is emptied between
// runs. The iteration time is the interface thread's wall time (timedSave); counter
// wall_ms, the median wall time until the files have their names, adds the file threads'
// work (each file written under a temporary name and synced by itself) and the hand-over
// to them and back. 50 kB holds 6 tables, 256 kB 27.
// Count the syncs with: strace -f -c -e trace=fdatasync,syncfs,renameat2 bench_table_files
//   --benchmark_filter='BM_SaveGeneratedTableFile/51200/'   (one fdatasync per file)
void BM_SaveGeneratedTableFile(benchmark::State &state)
{
    const QString answer = answerOfSize(state.range(0));
    const QString files = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/ORVANE files";
    std::vector<double> wall;
    for (auto _ : state) {
        const SaveTimes times = timedSave(answer);
        state.SetIterationTime(times.interfaceMs / 1e3);
        wall.push_back(times.wallMs);
        if (times.first.isEmpty()) {
            state.SkipWithError("nothing written");
            break;
        }
        QDir(files).removeRecursively();
    }
    state.counters["wall_ms"] = median(wall);
    state.SetComplexityN(answer.size());
    state.SetBytesProcessed(state.iterations() * answer.size());
}
BENCHMARK(BM_SaveGeneratedTableFile)->Arg(50 << 10)->Arg(256 << 10)->Arg(512 << 10)->Arg(1 << 20)->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QCoreApplication application(argc, argv); // the save's file threads hand back through its event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
