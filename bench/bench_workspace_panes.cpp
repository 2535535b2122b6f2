// The answer strip under load, offscreen, on the UI thread (the only thread the app uses;
// wall time of that thread):
// - memory: the process's resident set with sixteen panes each showing a 50 KB answer
//   with tables after the strip was scrolled end to end (every pane built), beside the
//   same process with an empty strip;
// - patch: one pane's answer replaced (2 KB or 50 KB) while fifteen others show 50 KB,
//   timed from setPanes() to the end of a synchronous repaint of the window;
// - reopen: a stored chat of 16 panes x 20 exchanges of 5 KB handed to an empty strip,
//   timed from setPanes() to the end of the first repaint.

#include "app_state.h"
#include "app_timings.h"
#include "custom_code/widgets/prompt_window.h"
#include "custom_code/widgets/prompt_workspace_strip.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString answerOfSize(int bytes, int seed)
{
    QString text = QStringLiteral("Answer %1\n\n").arg(seed);
    int table = 0;
    while (text.toUtf8().size() < bytes) {
        text += QStringLiteral("The quarterly figures for region %1 rose steadily; the table below lists them "
                               "with the costs and the margin of each product line.\n\n")
                    .arg(table);
        text += QStringLiteral("| Product | Units | Cost | Margin |\n|---|---:|---:|---:|\n");
        for (int row = 0; row < 12; ++row)
            text += QStringLiteral("| Line %1-%2 | %3 | %4.50 | %5%% |\n")
                        .arg(table)
                        .arg(row)
                        .arg(100 + row * 7)
                        .arg(20 + row)
                        .arg(row + 3);
        text += QLatin1Char('\n');
        ++table;
    }
    return text;
}

QString exchangeOf(const QString &answer)
{
    return QStringLiteral("**Summarise the report**\n\nModel - 10:15 - 16-12-2026 - ZDR ✓\n\n") + answer;
}

QJsonObject paneOf(int index, const QStringList &exchanges)
{
    QJsonArray list, media, types;
    for (const QString &text : exchanges) {
        list.append(text);
        media.append(QString());
        types.append(QStringLiteral("text"));
    }
    return {{QStringLiteral("model"), QStringLiteral("vendor/model-%1").arg(index)},
            {QStringLiteral("name"), QStringLiteral("Model %1").arg(index)},
            {QStringLiteral("status"), QStringLiteral("done")},
            {QStringLiteral("responseType"), QStringLiteral("text")},
            {QStringLiteral("exchanges"), list},
            {QStringLiteral("exchangeMedia"), media},
            {QStringLiteral("exchangeTypes"), types}};
}

QList<QJsonObject> panesWithAnswers(int count, int bytes)
{
    QList<QJsonObject> panes;
    for (int i = 0; i < count; ++i)
        panes.append(paneOf(i, {exchangeOf(answerOfSize(bytes, i))}));
    return panes;
}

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

// state.range(0): the size of the patched answer in KB.
void BM_PatchOnePane(benchmark::State &state)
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
BENCHMARK(BM_PatchOnePane)
    ->Arg(2)
    ->Arg(50)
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
