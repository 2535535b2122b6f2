#include "custom_code/actions/table_files.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The whole save, files written to a temporary Documents folder that is emptied between runs:
// finding and cleaning the tables, choosing free names, writing each file under a temporary
// name, the one sync for all of them and the renames. 50 kB holds 6 tables, 256 kB 27.
// Count the syncs with: strace -f -c -e trace=fdatasync,syncfs,renameat2 bench_table_files
//   --benchmark_filter='BM_SaveGeneratedTableFile/51200$'   (one syncfs per save)
void BM_SaveGeneratedTableFile(benchmark::State &state)
{
    const QString answer = answerOfSize(state.range(0));
    const QString files = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/ORVANE files";
    for (auto _ : state) {
        const QString first = saveGeneratedTableFileNow(answer, "Bench model", "Prompt 16-12-2026 09-23-37");
        state.PauseTiming();
        if (first.isEmpty())
            state.SkipWithError("nothing written");
        QDir(files).removeRecursively();
        state.ResumeTiming();
    }
    state.SetComplexityN(answer.size());
    state.SetBytesProcessed(state.iterations() * answer.size());
}
BENCHMARK(BM_SaveGeneratedTableFile)->Arg(50 << 10)->Arg(256 << 10)->Arg(512 << 10)->Arg(1 << 20)->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
