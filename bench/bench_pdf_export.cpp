#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "custom_code/actions/pdf_export/export_chat_to_pdfs.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The whole export of a 16-vendor chat (query, layout, PDF writing, files), on the UI
// thread; the database is reseeded per size outside the timing.
void BM_ExportChatToPdfs(benchmark::State &state)
{
    const int exchanges = int(state.range(0));
    SQLiteManager::initialize();
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM ai_responses"));
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM prompts"));
    SQLiteManager::database().execute(QStringLiteral("DELETE FROM chats"));
    seedChat(exchanges);
    QString folder;
    for (auto _ : state) {
        folder = QCoro::waitFor(exportChatToPdfs(1, QStringLiteral("Bench chat")));
        if (folder.isEmpty())
            state.SkipWithError("export failed");
    }
    state.counters["total_bytes"] = double(bytesUnder(folder));
    state.counters["files"] = double(kVendors.size());
    SQLiteManager::closeDatabase();
}
BENCHMARK(BM_ExportChatToPdfs)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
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
