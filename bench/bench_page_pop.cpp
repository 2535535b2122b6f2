// One pop of a page that came in with a transition, as the sign-in pages' links push
// them (a 0 ms fade in, so the page leaves over the page transition's time): the
// forgot-password page popped back to the log-in page under it, in a 1280 x 800 main
// window, offscreen, with the app's route table, animations on and the toolkit bound
// as the app binds it (app_toolkit.h). Each iteration pushes the page again (untimed),
// waits until its card's entrance is over and a frame is painted, then pops it.
// Every figure is the interface thread's; the benchmark's own time is call_ms, and each
// counter is the median across the iterations of one repetition:
//   call_ms, call_cpu_ms   wall and thread CPU time of TsRouter::pop() itself: the page
//                          below made current, the leaving page made ready for its fade
//                          (its picture taken, or whatever the router does instead), the
//                          observers told.
//   frame_ms               the first frame after the pop, painted at once by a repaint()
//                          of the window: the page below and, over it, what fades.
//   transition_cpu_ms      thread CPU time from the call until nothing fades over the
//                          page below any more and the leaving page is deleted: the call,
//                          that first frame, every frame of the fade as the event loop
//                          paints it (sleeping while nothing is due) and the deletes.
//   frames                 that first frame and the window's updates over the fade.
//
// For instruction counts of the call alone, run under callgrind with
// --toggle-collect='TsRouter::pop*' (5 x 10 calls).
#include "app_timings.h"
#include "app_toolkit.h"
#include "median.h"
#include "route_table.h"
#include "shell_fixture.h"
#include "tessel/nav/app_state_notifier.h"
#include "tessel/nav/ts_router.h"
#include "tessel/tessel_animations.h"
#include "thread_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

QVariantMap instantTransition()
{
    TransitionInfo info;
    info.hasTransition = true;
    info.durationMs = 0;
    return {{TransitionInfo::transitionInfoKey(), QVariant::fromValue(info)}};
}

// Processes events, sleeping while none is due, until done() holds or 10 s passed.
template<class Done>
void processUntil(Done done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 10000) {
        QTimer wake; // the wait ends at least every 5 ms to look again
        wake.start(5);
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Counts the main window's repaints (its update requests).
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~FrameCounter() override { m_window->removeEventFilter(this); }
    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return false;
    }

private:
    QWidget *m_window;
};

// Whatever still fades over the view: a page or a picture that is not one of the stack's.
bool somethingFades(QStackedWidget *view)
{
    for (QWidget *child : view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (view->indexOf(child) < 0 && !child->isHidden())
            return true;
    }
    return false;
}

void BM_PopWithTransition(benchmark::State &state)
{
    AppStateNotifier &notifier = AppStateNotifier::instance();
    std::unique_ptr<TsRouter> router = createRouter(notifier);
    notifier.update(AuthUserState{});
    notifier.stopShowingSplashImage();
    QMainWindow window;
    window.setCentralWidget(router->view());
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents(); // the router's refresh after the event
    router->pushNamed(QStringLiteral("auth_3_Login"), {}, {}, instantTransition());

    std::vector<double> callMs, callCpuMs, frameMs, transitionCpuMs, frames;
    for (auto _ : state) {
        router->pushNamed(QStringLiteral("auth_3_ForgotPassword"), {}, {}, instantTransition());
        QWidget *page = router->currentPage();
        AnimationController *entrance = page->findChild<EffectsView *>()->controller();
        processUntil([entrance] { return !entrance->isRunning(); });
        window.repaint();
        QPointer<QWidget> leaving(page);
        FrameCounter counter(&window);

        const double cpuStart = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        router->pop();
        callMs.push_back(timer.nsecsElapsed() / 1e6);
        state.SetIterationTime(callMs.back() / 1e3);
        callCpuMs.push_back(threadCpuMs() - cpuStart);
        timer.restart();
        window.repaint();
        frameMs.push_back(timer.nsecsElapsed() / 1e6);
        QStackedWidget *view = router->view();
        processUntil([view] { return !somethingFades(view); });
        // A delete asked for outside any event handler waits for an event loop of its own.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (leaving)
            state.SkipWithError("the leaving page was not deleted");
        transitionCpuMs.push_back(threadCpuMs() - cpuStart);
        frames.push_back(counter.frames + 1);
        if (router->locations() != QStringList{QStringLiteral("/"), QStringLiteral("/auth3Login")})
            state.SkipWithError("the pop did not go back to the log-in page");
    }
    state.counters["call_ms"] = median(callMs);
    state.counters["call_cpu_ms"] = median(callCpuMs);
    state.counters["frame_ms"] = median(frameMs);
    state.counters["transition_cpu_ms"] = median(transitionCpuMs);
    state.counters["frames"] = median(frames);
}
BENCHMARK(BM_PopWithTransition)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.info=false"));
    ShellFixture shell;
    bindToolkitAsTheApp();
    appTimings().animationsEnabled = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
