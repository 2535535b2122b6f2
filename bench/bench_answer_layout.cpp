// One answer written into its document and laid out at a pane's width (layOutAnswer), as
// a file thread does it for every new answer and width, on the calling thread: English
// and Arabic answers full of tables (answer_panes.h) of 2 KB and 50 KB, in the app's
// fonts. In the Arabic ones every other row has cells of Latin text only, whose first
// lines sit lower to share their row's baseline: that takes a second layout of each such
// table. The figure is the thread's own CPU time, the median across the repetitions;
// interface-thread figures are in bench_workspace_screen.
#include "answer_panes.h"
#include "custom_code/functions/answer_document.h"
#include "tessel/util/resource_font.h"
#include "thread_clock.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

AnswerFonts appFonts()
{
    static const AnswerFonts fonts = [] {
        registerBundledFonts();
        QFont font;
        font.setFamilies({QStringLiteral("Epilogue"), QStringLiteral("Noto Naskh Arabic")});
        font.setPixelSize(14);
        return answerFonts(font);
    }();
    return fonts;
}

// state.range(0): the answer's size in KB; state.range(1): 1 for Arabic.
void BM_LayOutAnswer(benchmark::State &state)
{
    const int bytes = int(state.range(0)) * 1024;
    const bench_panes::Language language = state.range(1) ? bench_panes::Language::Arabic
                                                          : bench_panes::Language::English;
    const QString answer = bench_panes::exchangeOf(bench_panes::answerOfSize(bytes, 1, language));
    layOutAnswer(answer, appFonts(), 560); // the fonts' first use, not timed
    for (auto _ : state) {
        const double before = threadCpuMs();
        const LaidOutAnswer laidOut = layOutAnswer(answer, appFonts(), 560);
        state.SetIterationTime((threadCpuMs() - before) / 1e3);
        benchmark::DoNotOptimize(laidOut.document.get());
    }
}
BENCHMARK(BM_LayOutAnswer)
    ->ArgNames({"kb", "arabic"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({50, 0})
    ->Args({50, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
