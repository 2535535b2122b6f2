// The answer strip under load, offscreen, on the UI thread (the only thread these figures
// run on; wall time of that thread):
// - memory: the process's resident set with sixteen panes each showing a 50 KB answer
//   with tables after the strip was scrolled end to end (every pane built), beside the
//   same process with an empty strip;
// - patch (BM_PatchOnePane): one pane's answer replaced by another of the same size (2 KB
//   or 50 KB) while fifteen others show 50 KB, timed from setPanes() until the event loop
//   has painted the frame that shows it: setPanes() reads and lays out the new answer,
//   then the posted layout requests and the window's pending update are processed, and
//   the window paints only what the patch made dirty (the patched pane's answer in view).
//   Counters: set_panes_ms, the part spent in setPanes(); thread_cpu_ms, the thread's CPU
//   time over the whole figure (CLOCK_THREAD_CPUTIME_ID); other_panes_painted, how many
//   paints of other panes' answers all the timed frames held (expected 0). The first
//   patch, from the 50 KB answer the pane was built with, is made before timing: its frame
//   repaints the neighbouring panes as well, as the pane's body shrinks;
// - patch with a full repaint (BM_PatchOnePaneFullRepaint): the same 2 KB patch followed
//   by a forced synchronous repaint of the whole window (every pane in view, not only the
//   patched one), an upper bound that no real patch pays;
// - reopen: a stored chat of 16 panes x 20 exchanges of 5 KB handed to an empty strip,
//   timed from setPanes() to the end of the first repaint.
//
// The answers are those of answer_panes.h, full of tables. The toolkit is bound as the app
// binds it (app_toolkit.h: style, bundled fonts, default font).

#include "answer_panes.h"
#include "app_state.h"
#include "app_timings.h"
#include "app_toolkit.h"
#include "custom_code/widgets/answer_view.h"
#include "custom_code/widgets/prompt_window.h"
#include "custom_code/widgets/prompt_workspace_strip.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"
#include "thread_clock.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace bench_panes;

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct Window
{
    PromptWorkspaceStrip strip;
    Window()
    {
        strip.resize(1600, 900);
        strip.show();
        QApplication::processEvents();
    }
    void paint() { strip.repaint(); }
    // Lets the panes' first-frame refresh and what follows from it run out, and has the
    // event loop paint the window once (its first such frame paints all of it).
    void settle()
    {
        strip.update();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    void scrollEndToEnd()
    {
        QScrollBar *bar = strip.scrollArea()->horizontalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += strip.paneWidth()) {
            bar->setValue(value);
            paint();
        }
        bar->setValue(bar->maximum());
        paint();
    }
};

// Counts the paint events of the answers of the strip's built panes.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(const PromptWorkspaceStrip &strip)
    {
        for (int i = 0; i < strip.paneCount(); ++i) {
            if (PromptWindow *pane = strip.paneAt(i)) {
                QWidget *viewport = pane->answerView();
                viewport->installEventFilter(this);
                m_viewports.append(viewport);
            }
        }
        m_counts.fill(0, m_viewports.size());
    }
    int paintsOf(int pane) const { return m_counts.value(pane); }
    int paintsOfOthers(int pane) const
    {
        int sum = 0;
        for (int i = 0; i < m_counts.size(); ++i)
            sum += i == pane ? 0 : m_counts[i];
        return sum;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const qsizetype index = m_viewports.indexOf(watched);
            if (index >= 0)
                ++m_counts[index];
        }
        return false;
    }

private:
    QList<QObject *> m_viewports;
    QList<int> m_counts;
};

// Runs the event loop as it runs after a patch, until the patched pane's answer has been
// painted; the frame ends when that paint's window update returns.
void processUntilPainted(const PaintCounter &counter, int pane)
{
    const int before = counter.paintsOf(pane);
    QElapsedTimer guard;
    guard.start();
    while (counter.paintsOf(pane) == before && guard.elapsed() < 2000)
        QApplication::processEvents();
}

void BM_MemorySixteenPanes(benchmark::State &state)
{
    for (auto _ : state) {
        Window window;
        window.paint();
        const double idle = residentMegabytes();
        window.strip.setPanes(panesWithAnswers(16, 50 * 1024));
        window.scrollEndToEnd();
        state.counters["idle_rss_MB"] = idle;
        state.counters["rss_MB"] = residentMegabytes();
    }
}
BENCHMARK(BM_MemorySixteenPanes)->Iterations(1)->Unit(benchmark::kMillisecond);

// One patch and its frame; a function of its own so that an instruction count (callgrind's
// --toggle-collect) can take exactly this part.
[[gnu::noinline]] qint64 patchAndPaint(PromptWorkspaceStrip &strip, const QList<QJsonObject> &panes,
                                       const PaintCounter &counter)
{
    QElapsedTimer clock;
    clock.start();
    strip.setPanes(panes);
    const qint64 setPanesNs = clock.nsecsElapsed();
    processUntilPainted(counter, 0);
    return setPanesNs;
}

// state.range(0): the size of the patched answer in KB.
void BM_PatchOnePane(benchmark::State &state)
{
    Window window;
    QList<QJsonObject> panes = panesWithAnswers(16, 50 * 1024);
    window.strip.setPanes(panes);
    window.paint();
    window.settle();
    const int bytes = int(state.range(0)) * 1024;
    const QString answers[] = {exchangeOf(answerOfSize(bytes, 100)), exchangeOf(answerOfSize(bytes, 200))};
    panes[0] = paneOf(0, {answers[1]}); // the first patch, not timed (see above)
    window.strip.setPanes(panes);
    window.settle();
    const PaintCounter counter(window.strip);
    int turn = 0;
    qint64 patchNs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        panes[0] = paneOf(0, {answers[turn++ % 2]});
        const double cpuBefore = threadCpuMs();
        patchNs += patchAndPaint(window.strip, panes, counter);
        cpuMs += threadCpuMs() - cpuBefore;
    }
    // The part of the figure spent in setPanes() (the new answer read and laid out); the
    // rest is the event loop's layout requests and paint.
    state.counters["set_panes_ms"] = benchmark::Counter(patchNs / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["thread_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["other_panes_painted"] = counter.paintsOfOthers(0);
}
BENCHMARK(BM_PatchOnePane)
    ->Arg(2)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_PatchOnePaneFullRepaint(benchmark::State &state)
{
    Window window;
    QList<QJsonObject> panes = panesWithAnswers(16, 50 * 1024);
    window.strip.setPanes(panes);
    window.paint();
    const int bytes = int(state.range(0)) * 1024;
    const QString answers[] = {exchangeOf(answerOfSize(bytes, 100)), exchangeOf(answerOfSize(bytes, 200))};
    int turn = 0;
    for (auto _ : state) {
        panes[0] = paneOf(0, {answers[turn++ % 2]});
        window.strip.setPanes(panes);
        window.paint();
    }
}
BENCHMARK(BM_PatchOnePaneFullRepaint)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ReopenStoredChat(benchmark::State &state)
{
    QList<QJsonObject> chat;
    for (int i = 0; i < 16; ++i) {
        QStringList exchanges;
        for (int e = 0; e < 20; ++e)
            exchanges.append(exchangeOf(answerOfSize(5 * 1024, i * 100 + e)));
        chat.append(paneOf(i, exchanges));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->paint();
        state.ResumeTiming();
        window->strip.setPanes(chat);
        window->paint();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReopenStoredChat)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bindToolkitAsTheApp();
    TesselTheme::initialize();
    TsLocalizations::initialize();
    appTimings().animationsEnabled = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
