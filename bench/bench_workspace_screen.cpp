// The workspace screen as a user meets it: the whole screen (sidebar, header, answer strip,
// tiles, prompt bar) in a 1600 x 1000 main window, offscreen, with the application's
// appearance (the main window fades over on a change of theme, as in the app) and sixteen
// finished panes, each showing a 50 KB answer full of tables (answer_panes.h), handed over
// through TsAppState::update as the engine does. Every figure is the interface thread's:
// wall time and its own CPU time (CLOCK_THREAD_CPUTIME_ID), never the process's; the fake
// model-routing service runs on a thread of its own (fake_cloud_thread.h). Every counter
// is the median across the iterations of its benchmark.
//
// "To the painted frame": from the call until the event loop has painted the first frame
// after it (posted events, layout requests and the window's pending update processed, the
// loop waiting in between as the app's does); the frame is the first that paints a widget
// of the answer strip (a pane's answer), and it ends when that paint's window update
// returns. An answer is laid out on a file thread: a frame that is to show a new answer is
// the first that paints it, and cpu_ms is the interface thread's share of the wall time.
//
//   BM_SwitchTheme/built   setThemeMode() to the painted frame, light to dark and back in
//                          turn. built:0 the screen as opened (the panes in view and one
//                          either side built, 4 of 16), built:1 after the strip was
//                          scrolled end to end (all 16 built, the last three in view).
//                          Counters: cpu_ms, wall_ms; call_ms, the wall time of the call
//                          itself (the fade's picture of the window, the new palette and
//                          every widget's reaction to it); to_dark_ms, to_light_ms, the CPU
//                          time of each direction. Each switch starts 500 ms after the last
//                          (the 200 ms fade over).
//   BM_SwitchLanguage/built  setLocale() to the painted frame, English to Arabic and back;
//                          to_ar_ms, to_en_ms as above. first_cpu_ms: the first switch
//                          (to Arabic, the first in the process with built:0).
//   BM_PatchOnePane        the first pane's 50 KB answer replaced by another 50 KB answer
//                          full of tables through TsAppState::update (as an answer patches
//                          its pane), to the painted frame, on the screen as opened (the
//                          first pane in view): the screen's refresh, the strip's, the
//                          pane's new layout (on a file thread: in wall_ms, not in cpu_ms),
//                          and the paint of the new answer, the frame's end. Each patch
//                          100 ms after the last.
//   BM_IdleFinishedPanes/seconds/built  the interface thread's CPU per second with every
//                          animation on (as in the app), in windows of one second, from
//                          2 s after the screen was shown (the title fades over) for the
//                          given seconds; the loop sleeps while nothing is due. Counters:
//                          cpu_ms_per_s (median window), first_10s, last_10s (median of
//                          the first and last ten windows), max_ms_per_s; paints_per_s,
//                          every widget's paint events; frames_per_s, window updates;
//                          process_ms_per_s, the CPU of all the process's threads (Qt's
//                          painting helpers among them; the fake service idles).
//   BM_AnswerToPaintedPane/screen  one 50 KB prose answer (fan_out_stream.h) at socket
//                          speed, from the launch of the prompt (fireParallelOpenRouterRequests,
//                          a new chat each time, one model) to its stored row and, with
//                          screen:1, the painted frame of the pane that shows it; screen:0
//                          is the same run with no screen (the engine and the app state
//                          alone). Both include the benchmark's own 1 ms poll for the end
//                          of the run. With a screen the run also shows the thinking pane
//                          (the same model's pane, kept from the run before) and the
//                          screen's refresh on every change of the app state.
//
// Animations are off except in the idle benchmark (a pulse repaints its bar whatever else
// happens); the fade of a change of theme stays on, as the app has it. The toolkit is
// bound as the app binds it (app_toolkit.h: style, bundled fonts, default font).
//
// For instruction counts, run one benchmark under callgrind with collection limited to
// the timed call, e.g. --toggle-collect='*changeAndPaint*', '*answerAndPaint*' or
// '*idleSecond*' (under callgrind an idle second holds fewer frames: count per frame).
#include "answer_panes.h"
#include "app_state.h"
#include "app_timings.h"
#include "app_toolkit.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "custom_code/widgets/answer_view.h"
#include "custom_code/widgets/prompt_window.h"
#include "custom_code/widgets/prompt_workspace_strip.h"
#include "fake_cloud_thread.h"
#include "heap_tuning.h"
#include "median.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "test_environment.h"
#include "thread_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace bench_panes;

namespace {

constexpr int kPanes = 16;
constexpr int kAnswerBytes = 50 * 1024;

// Runs the event loop for the given time; it sleeps while nothing is due.
void runLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts, application-wide, paint events (all of them, and those of widgets inside one
// widget) and window updates.
class EventCounter : public QObject
{
public:
    explicit EventCounter(const QWidget *scope) : m_scope(scope) { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }

    int paints = 0;
    int paintsInScope = 0; // only those that `wanted` takes, when it is set
    std::function<bool(const QObject *)> wanted;
    int windowUpdates = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (watched->isWidgetType() && m_scope->isAncestorOf(static_cast<QWidget *>(watched))
                && (!wanted || wanted(watched)))
                ++paintsInScope;
        } else if (event->type() == QEvent::UpdateRequest) {
            ++windowUpdates;
        }
        return false;
    }

private:
    const QWidget *m_scope;
};

// Processes events, waiting while none is due, until a widget inside the counter's scope
// has been painted; returns when the call that painted it has returned (its frame done).
void processUntilPainted(const EventCounter &counter)
{
    const int before = counter.paintsInScope;
    QTimer guard; // wakes the wait if nothing ever paints
    guard.setSingleShot(true);
    guard.start(10000);
    while (counter.paintsInScope == before && guard.isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The main window with the workspace screen, as the shell shows it.
struct Screen
{
    QMainWindow window;
    MultiPromptWorkspace *page = new MultiPromptWorkspace;

    explicit Screen(const QList<QJsonObject> &panes)
    {
        TsAppState &state = TsAppState::instance();
        state.update([&state, &panes] { state.sessionPanes = panes; });
        window.setCentralWidget(page);
        window.resize(1600, 1000);
        TsAppearance::instance()->setMainWindow(&window);
        QEventLoop loaded;
        QObject::connect(page, &MultiPromptWorkspace::firstFrameLoadEnded, &loaded, &QEventLoop::quit);
        QTimer::singleShot(10000, &loaded, &QEventLoop::quit);
        window.show();
        if (!page->firstFrameLoadDone())
            loaded.exec();
        runLoopFor(300);
    }
    ~Screen()
    {
        TsAppState::instance().update([] { TsAppState::instance().sessionPanes.clear(); });
    }

    PromptWorkspaceStrip *strip() const { return page->strip(); }

    // Builds every pane, as a user who looked at each one; the last ones stay in view.
    void scrollEndToEnd()
    {
        QScrollBar *bar = strip()->scrollArea()->horizontalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += strip()->paneWidth()) {
            bar->setValue(value);
            runLoopFor(20);
        }
        bar->setValue(bar->maximum());
        runLoopFor(300);
    }
};

std::unique_ptr<Screen> screenWithPanes(bool scrolled)
{
    auto screen = std::make_unique<Screen>(panesWithAnswers(kPanes, kAnswerBytes));
    if (scrolled)
        screen->scrollEndToEnd();
    return screen;
}

struct Figures
{
    double wallMs = 0;
    double cpuMs = 0;
    double callMs = 0;
};

// One change and its frame; a function of its own so that an instruction count (callgrind's
// --toggle-collect) can take exactly this part.
[[gnu::noinline]] Figures changeAndPaint(const std::function<void()> &change, const EventCounter &counter)
{
    const double cpuBefore = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    change();
    const double callMs = clock.nsecsElapsed() / 1e6;
    processUntilPainted(counter);
    return {clock.nsecsElapsed() / 1e6, threadCpuMs() - cpuBefore, callMs};
}

// Makes one change and its reverse in turn (changeTo(true), then changeTo(false)), each
// timed to its painted frame, restMs apart. The counters name the CPU time of each
// direction; first_cpu_ms is the first change's (the first of its kind in the process
// only for the first benchmark that makes it).
void benchChanges(benchmark::State &state, const Screen &screen, const std::function<void(bool)> &changeTo,
                  const char *firstName, const char *secondName, int restMs,
                  std::function<bool(const QObject *)> paintOfChange = {})
{
    EventCounter counter(screen.strip());
    counter.wanted = std::move(paintOfChange);
    std::vector<double> wall, cpu, call, first, second;
    bool toFirst = true;
    for (auto _ : state) {
        const Figures figures = changeAndPaint([&changeTo, toFirst] { changeTo(toFirst); }, counter);
        state.SetIterationTime(figures.wallMs / 1e3);
        wall.push_back(figures.wallMs);
        cpu.push_back(figures.cpuMs);
        call.push_back(figures.callMs);
        (toFirst ? first : second).push_back(figures.cpuMs);
        toFirst = !toFirst;
        state.PauseTiming();
        runLoopFor(restMs);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = median(cpu);
    state.counters["wall_ms"] = median(wall);
    state.counters["call_ms"] = median(call);
    state.counters["first_cpu_ms"] = cpu.empty() ? 0 : cpu.front();
    state.counters[firstName] = median(first);
    state.counters[secondName] = median(second);
}

// A switch back and forth; the screen is first set to the second look (light, English).
void benchSwitches(benchmark::State &state, const std::function<void(bool)> &switchTo, const char *firstName,
                   const char *secondName)
{
    appTimings().animationsEnabled = false;
    const std::unique_ptr<Screen> screen = screenWithPanes(state.range(0) != 0);
    switchTo(false);
    runLoopFor(500);
    benchChanges(state, *screen, switchTo, firstName, secondName, 500); // the 200 ms fade over
}

// Six switches (three each way), with only the panes near the view built and with all.
void switchRuns(benchmark::internal::Benchmark *runs)
{
    runs->ArgName("built")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
}

void BM_SwitchTheme(benchmark::State &state)
{
    benchSwitches(
        state, [](bool dark) { TsAppearance::instance()->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light); },
        "to_dark_ms", "to_light_ms");
}
BENCHMARK(BM_SwitchTheme)->Apply(switchRuns);

void BM_SwitchLanguage(benchmark::State &state)
{
    benchSwitches(
        state,
        [](bool arabic) { TsAppearance::instance()->setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en")); },
        "to_ar_ms", "to_en_ms");
}
BENCHMARK(BM_SwitchLanguage)->Apply(switchRuns);

// The first pane's answer replaced by another of 50 KB, full of tables, through the app
// state as an answer patches its pane; the screen as opened (the first pane in view).
void BM_PatchOnePane(benchmark::State &state)
{
    appTimings().animationsEnabled = false;
    const std::unique_ptr<Screen> screen = screenWithPanes(false);
    QList<QJsonObject> panes = TsAppState::instance().sessionPanes;
    const QJsonObject answers[] = {paneOf(0, {exchangeOf(answerOfSize(kAnswerBytes, 100))}),
                                   paneOf(0, {exchangeOf(answerOfSize(kAnswerBytes, 200))})};
    const auto patchTo = [&panes, &answers](bool first) {
        panes[0] = answers[first ? 0 : 1];
        TsAppState &app = TsAppState::instance();
        app.update([&app, &panes] { app.sessionPanes = panes; });
    };
    patchTo(false); // from the answer the pane was built with: not timed (see the strip's benchmark)
    runLoopFor(300);
    // The frame is the first that paints the new answer: the pane is laid out on a file
    // thread and shows its old answer until then.
    const auto showsPatch = [&panes, view = screen->strip()->paneAt(0)->answerView()](const QObject *painted) {
        const QString patched = panes[0][QStringLiteral("exchanges")].toArray().first().toString();
        return painted == view && view->shownMarkdown() == patched;
    };
    benchChanges(state, *screen, patchTo, "patch_a_ms", "patch_b_ms", 100, showsPatch);
}
BENCHMARK(BM_PatchOnePane)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One second of the idle screen; a function of its own for an instruction count.
[[gnu::noinline]] void idleSecond()
{
    runLoopFor(1000);
}

double medianOf(const std::vector<double> &values, size_t from, size_t count)
{
    from = std::min(from, values.size());
    const size_t to = std::min(from + count, values.size());
    return median(std::vector<double>(values.begin() + from, values.begin() + to));
}

void BM_IdleFinishedPanes(benchmark::State &state)
{
    appTimings().animationsEnabled = true;
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        const std::unique_ptr<Screen> screen = screenWithPanes(state.range(1) != 0);
        runLoopFor(2000);
        const EventCounter counter(screen->strip());
        std::vector<double> cpu, processCpu, paints, frames;
        for (int second = 0; second < seconds; ++second) {
            const double cpuBefore = threadCpuMs();
            const double processCpuBefore = processCpuMs();
            const int paintsBefore = counter.paints;
            const int framesBefore = counter.windowUpdates;
            idleSecond();
            cpu.push_back(threadCpuMs() - cpuBefore);
            processCpu.push_back(processCpuMs() - processCpuBefore);
            paints.push_back(counter.paints - paintsBefore);
            frames.push_back(counter.windowUpdates - framesBefore);
        }
        state.SetIterationTime(median(cpu) / 1e3);
        state.counters["cpu_ms_per_s"] = median(cpu);
        state.counters["first_10s"] = medianOf(cpu, 0, 10);
        state.counters["last_10s"] = medianOf(cpu, cpu.size() - std::min<size_t>(cpu.size(), 10), 10);
        state.counters["max_ms_per_s"] = *std::max_element(cpu.begin(), cpu.end());
        state.counters["process_ms_per_s"] = median(processCpu);
        state.counters["paints_per_s"] = median(paints);
        state.counters["frames_per_s"] = median(frames);
    }
    appTimings().animationsEnabled = false;
}
BENCHMARK(BM_IdleFinishedPanes)
    ->ArgNames({"seconds", "built"})
    ->Args({60, 1})
    ->Args({10, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Whether the answer of a run has been painted in the first pane: a paint of the pane's
// answer while it shows the exchange of that run.
class AnswerPaintWatch : public QObject
{
public:
    AnswerPaintWatch(const Screen *screen, QString runTag) : m_screen(screen), m_runTag(std::move(runTag))
    {
        if (m_screen)
            qApp->installEventFilter(this);
    }
    ~AnswerPaintWatch() override { qApp->removeEventFilter(this); }
    bool done() const { return PromptEngine::modelCallsInFlight() == 0 && (!m_screen || m_painted); }
    std::function<void()> onPainted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_painted)
            return false;
        const PromptWindow *pane = m_screen->strip()->paneAt(0);
        if (pane && watched == pane->answerView() && pane->answerView()->shownMarkdown().contains(m_runTag)) {
            m_painted = true;
            // Once this paint's window update has returned.
            QTimer::singleShot(0, this, [this] { onPainted(); });
        }
        return false;
    }

private:
    const Screen *m_screen;
    QString m_runTag;
    bool m_painted = false;
};

// One prompt to one model, from its launch to its stored row and (with a screen) its
// painted pane.
[[gnu::noinline]] Figures answerAndPaint(const Screen *screen)
{
    static int run = 0;
    static qint64 chatId = 1;
    ++chatId;
    const QString prompt = QStringLiteral("Compare them, run %1").arg(++run);
    SQLiteManager::instance().createChat(chatId);
    const qint64 promptId = SQLiteManager::instance().savePrompt(chatId, QString(), prompt);
    QEventLoop loop;
    AnswerPaintWatch watch(screen, prompt);
    watch.onPainted = [&watch, &loop] {
        if (watch.done())
            loop.quit();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, watch.onPainted);
    const double cpuBefore = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<> launch = PromptEngine::fireParallelOpenRouterRequests(
        QStringLiteral("sk-bench"), prompt, chatId, promptId, bench_cloud::models(1), {}, 1600, QString());
    poll.start(1);
    loop.exec();
    return {clock.nsecsElapsed() / 1e6, threadCpuMs() - cpuBefore, 0};
}

void BM_AnswerToPaintedPane(benchmark::State &state)
{
    appTimings().animationsEnabled = false;
    appTimings().launchGapMs = 0;
    std::unique_ptr<Screen> screen;
    if (state.range(0) != 0)
        screen = std::make_unique<Screen>(QList<QJsonObject>{});
    answerAndPaint(screen.get()); // builds the model's pane, which later runs keep
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const Figures figures = answerAndPaint(screen.get());
        state.SetIterationTime(figures.cpuMs / 1e3);
        wall.push_back(figures.wallMs);
        cpu.push_back(figures.cpuMs);
        state.PauseTiming();
        runLoopFor(100);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = median(cpu);
    state.counters["wall_ms"] = median(wall);
}
BENCHMARK(BM_AnswerToPaintedPane)
    ->ArgName("screen")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeTexts(); // as the application does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    TestEnvironment environment;
    bindToolkitAsTheApp();
    TesselTheme::initialize();
    TsLocalizations::initialize();
    SQLiteManager::initialize();
    TsAppearance appearance;
    bench_cloud::CloudThread cloud;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SQLiteManager::closeDatabase();
    return 0;
}
