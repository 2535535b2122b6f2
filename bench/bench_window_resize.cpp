// One step of a window resize, as a user's drag of the window's edge makes them, with the
// profile page shown in the shell's main window (its sidebar, and its sections scrolling
// beside it), offscreen, with the toolkit bound as the app binds it (app_toolkit.h). The
// window goes from 1280 x 800 to 1180 x 760 and back, both sizes wider and higher than
// the page's least. Nobody is signed in: the page shows its sections without a user's
// values. Every figure is the interface thread's, the median across the iterations of
// one repetition:
//   step_ms, step_cpu_ms   wall and thread CPU time of the step: the window's resize,
//                          the layouts that it sets off (every posted event handled)
//                          and the frame painted at once by a repaint() of the window.
//
// For instruction counts of the steps alone, run under callgrind with
// --toggle-collect='*resizeStep*' (5 x 20 steps).
#include "app_toolkit.h"
#include "median.h"
#include "my_app.h"
#include "pages/user_profile/user_profile_widget.h"
#include "shell_fixture.h"
#include "thread_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Kept out of line, for callgrind to count it alone.
[[gnu::noinline]] void resizeStep(QMainWindow &window, QSize size)
{
    window.resize(size);
    QApplication::sendPostedEvents();
    window.repaint();
}

void BM_ResizeProfileWindow(benchmark::State &state)
{
    ShellFixture fixture;
    QMainWindow &window = fixture.mainWindow();
    MyApp shell(window);
    shell.setPage(new UserProfile);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();

    std::vector<double> stepMs, stepCpuMs;
    bool narrower = true;
    for (auto _ : state) {
        const QSize size = narrower ? QSize(1180, 760) : QSize(1280, 800);
        narrower = !narrower;
        const double cpuStart = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        resizeStep(window, size);
        stepMs.push_back(timer.nsecsElapsed() / 1e6);
        state.SetIterationTime(stepMs.back() / 1e3);
        stepCpuMs.push_back(threadCpuMs() - cpuStart);
        if (window.size() != size)
            state.SkipWithError("the window did not take the size");
    }
    state.counters["step_ms"] = median(stepMs);
    state.counters["step_cpu_ms"] = median(stepCpuMs);
}
BENCHMARK(BM_ResizeProfileWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.info=false"));
    bindToolkitAsTheApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
