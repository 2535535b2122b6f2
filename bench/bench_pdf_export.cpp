#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "custom_code/actions/pdf_export/export_chat_to_pdfs.h"
#include "heap_tuning.h"
#include "median.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

const QStringList kVendors{"anthropic", "google", "openai", "x-ai", "perplexity", "meta-llama", "deepseek", "qwen",
                           "moonshotai", "mistralai", "minimax", "xiaomi", "microsoft", "z-ai", "nvidia", "cohere"};

// An answer of about 5 KB: headings, paragraphs with bold and code, a list, a fenced
// code block; every fifth one Arabic.
QString answerOf(int exchange)
{
    if (exchange % 5 == 4) {
        const QString arabic = QStringLiteral("هذا نص عربي طويل يشرح الفكرة بالتفصيل مع **كلمة مهمة** وبعض الأمثلة. ");
        return QStringLiteral("## ملخص\n\n") + arabic.repeated(28) + QStringLiteral("\n\n- نقطة أولى\n- نقطة ثانية\n")
               + arabic.repeated(20);
    }
    const QString paragraph =
        QStringLiteral("The answer explains the idea with **bold words** and `inline code` in a longer sentence. ");
    return QStringLiteral("## Summary\n\n") + paragraph.repeated(14) + QStringLiteral("\n\n1. first\n2. second\n\n```cpp\n")
           + QStringLiteral("for (int i = 0; i < n; ++i)\n    total += values[i];\n").repeated(20) + QStringLiteral("```\n\n")
           + paragraph.repeated(18);
}

void seedChat(int exchanges)
{
    SQLiteManager &manager = SQLiteManager::instance();
    manager.createChat(1);
    for (int e = 0; e < exchanges; ++e) {
        const qint64 prompt = manager.savePrompt(1, QString(), QStringLiteral("Question number %1 about **sorting**").arg(e));
        for (const QString &vendor : kVendors) {
            const QString model = vendor + QStringLiteral("/model-x");
            performSaveAiResponse(SQLiteManager::database(), 1, model, QStringLiteral("safe"), prompt);
            manager.updateAiResponse(QString(), model, QStringLiteral("safe"), prompt, answerOf(e), QStringLiteral("text"),
                                     QStringLiteral("success"));
        }
    }
}

qint64 bytesUnder(const QString &folder)
{
    qint64 total = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void clearChats()
{
    SQLiteManager::initialize();
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM ai_responses"));
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM prompts"));
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM chats"));
}

void reseed(int exchanges)
{
    clearChats();
    seedChat(exchanges);
}

// One code line of the given length, as a minified script reads: statements with no
// blank between them, so the line has no place to wrap at a word and wraps anywhere.
QString longCodeLine(qsizetype length)
{
    const QString statement = QStringLiteral("total=total+values[index]*weight;");
    QString line = statement.repeated(length / statement.size() + 1);
    line.truncate(length);
    return line;
}

// A chat of one vendor whose one answer is a fenced block holding one code line.
void seedLongCodeLine(qsizetype length)
{
    clearChats();
    SQLiteManager &manager = SQLiteManager::instance();
    manager.createChat(1);
    const qint64 prompt = manager.savePrompt(1, QString(), QStringLiteral("Minify it"));
    const QString model = QStringLiteral("openai/model-x");
    performSaveAiResponse(SQLiteManager::database(), 1, model, QStringLiteral("safe"), prompt);
    manager.updateAiResponse(QString(), model, QStringLiteral("safe"), prompt,
                             QStringLiteral("```js\n") + longCodeLine(length) + QStringLiteral("\n```\n"),
                             QStringLiteral("text"), QStringLiteral("success"));
}

QString pdfFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/ORVANE Prompt PDFs";
}

// One export of chat 1, started on the interface thread (this one) and awaited there
// with its event loop, timed from the call to the chat folder's path with every file
// written: its wall time (also the iteration's time) and the interface thread's CPU time
// over the same span. Then, outside the timing, the written bytes are counted and the
// folder removed. False, with the run marked failed, when the export failed.
struct ExportRun
{
    double wallMs = 0;
    double uiCpuMs = 0;
    qint64 bytes = 0;
};

bool exportOnce(benchmark::State &state, ExportRun &run, PdfExportProgress progress = {})
{
    const double cpuBefore = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    const QString folder = QCoro::waitFor(exportChatToPdfs(1, QStringLiteral("Bench chat"), std::move(progress)));
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    run.uiCpuMs = threadCpuMs() - cpuBefore;
    state.SetIterationTime(run.wallMs / 1e3);
    if (folder.isEmpty()) {
        state.SkipWithError("export failed");
        return false;
    }
    state.PauseTiming();
    run.bytes = bytesUnder(folder);
    QDir(pdfFolder()).removeRecursively();
    state.ResumeTiming();
    return true;
}

// The whole export of a 16-vendor chat (query, layout, PDF writing, files); the database
// is reseeded per size. Counters, medians across the iterations:
//   wall_ms        the wall time of an export;
//   ui_cpu_ms      CPU time of the interface thread alone (CLOCK_THREAD_CPUTIME_ID) over
//                  the same span: the query, grouping, starting the work, taking each
//                  document and handing it to be written, the progress calls and the event
//                  loop's wake-ups for them; not the file threads' layout and writing;
//   progress_calls how often the export reported its progress.
void BM_ExportChatToPdfs(benchmark::State &state)
{
    reseed(int(state.range(0)));
    ExportRun run;
    std::vector<double> wall;
    std::vector<double> uiCpu;
    int progressCalls = 0;
    for (auto _ : state) {
        progressCalls = 0;
        if (!exportOnce(state, run, [&progressCalls](int, int) { ++progressCalls; }))
            break;
        wall.push_back(run.wallMs);
        uiCpu.push_back(run.uiCpuMs);
    }
    state.counters["wall_ms"] = median(wall);
    state.counters["ui_cpu_ms"] = median(uiCpu);
    state.counters["progress_calls"] = progressCalls;
    state.counters["total_bytes"] = double(run.bytes);
    state.counters["files"] = double(kVendors.size());
    SQLiteManager::closeDatabase();
}
BENCHMARK(BM_ExportChatToPdfs)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(5);

// The same export with a 5 ms timer ticking on the interface thread meanwhile: counter
// ui_longest_ms, the median of each run's longest gap between two ticks, is how long the
// interface stayed unable to draw or take input (5 ms when it never stalled). The ticks'
// own cost makes this run's CPU figures meaningless, so it reports none.
void BM_ExportChatToPdfsStall(benchmark::State &state)
{
    reseed(int(state.range(0)));
    std::vector<double> longest;
    for (auto _ : state) {
        QElapsedTimer heartbeat;
        qint64 gap = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [&] { gap = std::max(gap, heartbeat.restart()); });
        heartbeat.start();
        ticks.start(5);
        const QString folder = QCoro::waitFor(exportChatToPdfs(1, QStringLiteral("Bench chat")));
        gap = std::max(gap, heartbeat.elapsed());
        ticks.stop();
        longest.push_back(double(gap));
        state.SetIterationTime(double(gap) / 1e3);
        if (folder.isEmpty()) {
            state.SkipWithError("export failed");
            break;
        }
        state.PauseTiming();
        QDir(pdfFolder()).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["ui_longest_ms"] = median(longest);
    SQLiteManager::closeDatabase();
}
BENCHMARK(BM_ExportChatToPdfsStall)->Arg(20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The export of a chat whose one answer is a single code line of state.range(0)
// characters, which wraps over many pages: the wall time of an export, median across
// the runs (counter wall_ms), and the file's size. Four times the length should take
// about four times as long.
void BM_ExportLongCodeLine(benchmark::State &state)
{
    seedLongCodeLine(state.range(0));
    ExportRun run;
    std::vector<double> wall;
    for (auto _ : state) {
        if (!exportOnce(state, run))
            break;
        wall.push_back(run.wallMs);
    }
    state.counters["wall_ms"] = median(wall);
    state.counters["total_bytes"] = double(run.bytes);
    SQLiteManager::closeDatabase();
}
BENCHMARK(BM_ExportLongCodeLine)
    ->Arg(62'500)
    ->Arg(250'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeTexts(); // the application's heap settings, as in the program
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
