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

void reseed(int exchanges)
{
    SQLiteManager::initialize();
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM ai_responses"));
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM prompts"));
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM chats"));
    seedChat(exchanges);
}

QString pdfFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/ORVANE Prompt PDFs";
}

// The whole export of a 16-vendor chat (query, layout, PDF writing, files), started on the
// interface thread (this one) and awaited there with its event loop; the database is
// reseeded per size and the written folder removed between runs, outside the timing. Each
// iteration's time is its wall time from the call to the chat folder's path, with every
// file written. Counters, medians across the iterations:
//   wall_ms        that wall time;
//   ui_cpu_ms      CPU time of the interface thread alone (CLOCK_THREAD_CPUTIME_ID) over
//                  the same span: the query, grouping, starting the work, taking each
//                  document and handing it to be written, the progress calls and the event
//                  loop's wake-ups for them; not the file threads' layout and writing;
//   progress_calls how often the export reported its progress.
void BM_ExportChatToPdfs(benchmark::State &state)
{
    reseed(int(state.range(0)));
    qint64 totalBytes = 0;
    std::vector<double> wall;
    std::vector<double> uiCpu;
    int progressCalls = 0;
    for (auto _ : state) {
        progressCalls = 0;
        const double cpuBefore = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        const QString folder = QCoro::waitFor(
            exportChatToPdfs(1, QStringLiteral("Bench chat"), [&progressCalls](int, int) { ++progressCalls; }));
        const double wallMs = double(clock.nsecsElapsed()) / 1e6;
        wall.push_back(wallMs);
        uiCpu.push_back(threadCpuMs() - cpuBefore);
        state.SetIterationTime(wallMs / 1e3);
        if (folder.isEmpty()) {
            state.SkipWithError("export failed");
            break;
        }
        state.PauseTiming();
        totalBytes = bytesUnder(folder);
        QDir(pdfFolder()).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["wall_ms"] = median(wall);
    state.counters["ui_cpu_ms"] = median(uiCpu);
    state.counters["progress_calls"] = progressCalls;
    state.counters["total_bytes"] = double(totalBytes);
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
