// Memory of one prompt with one large attachment sent to sixteen models at once, end to
// end over loopback: the engine reads the attachment, builds every request and sends it,
// and each model answers one short line once its whole request has arrived.
//
// The server on the other end runs on a thread of its own and keeps nothing of what it
// is sent: it reads each request body and drops it, so the figures are the engine's (and
// Qt's network buffers') alone.
//
//   BM_AttachmentToSixteen/<MiB>  counters: peak_mb, the process's peak resident memory
//                                 during the run (VmHWM, reset before it through
//                                 /proc/self/clear_refs) less its resident memory just
//                                 before it; file_mb, the attachment's size. The median
//                                 across the repetitions.
//
// The attachment is a file of that many MiB of random bytes (so Base64 is all it can be)
// in the tests' temporary folder, named .bin (sent as a file part).
#include "app_timings.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "heap_tuning.h"
#include "median.h"
#include "model_routing_settings.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace PromptEngine;

namespace {

constexpr int kModels = 16;

// One line of answer, then the end of the stream.
const QByteArray kAnswer = "data: {\"choices\":[{\"delta\":{\"content\":\"Seen.\"}}]}\n\ndata: [DONE]\n\n";

// Reads each request whole, keeping only its headers, and answers it with kAnswer.
class DiscardingServer : public QTcpServer
{
public:
    DiscardingServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    static void serve(QTcpSocket *socket)
    {
        auto head = std::make_shared<QByteArray>();
        auto bodyLeft = std::make_shared<qint64>(-1); // -1 until the headers are in
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, head, bodyLeft] {
            if (*bodyLeft < 0) {
                *head += socket->readAll();
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qint64 length = 0;
                for (const QByteArray &line : head->left(end).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                *bodyLeft = length - (head->size() - end - 4);
                head->clear();
            } else {
                *bodyLeft -= socket->skip(socket->bytesAvailable());
            }
            if (*bodyLeft > 0)
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(kAnswer.size()) + "\r\n\r\n" + kAnswer);
            socket->disconnectFromHost();
        });
    }
};

class ServerThread
{
public:
    ServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new DiscardingServer;
                m_server->listen(QHostAddress::LocalHost);
            },
            Qt::BlockingQueuedConnection);
        modelRoutingSettings() = {QUrl(QStringLiteral("http://127.0.0.1:%1/routing").arg(m_server->serverPort())),
                                  QStringLiteral("http://127.0.0.1/orvane")};
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        modelRoutingSettings() = {};
    }

private:
    QThread m_thread;
    QObject m_context;
    DiscardingServer *m_server = nullptr;
};

// A field of /proc/self/status in MiB.
double statusMb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString writeAttachment(int mib)
{
    const QString path = QDir::temp().filePath(QStringLiteral("attachment-%1.bin").arg(mib));
    QFile file(path);
    if (file.size() == qint64(mib) << 20)
        return path;
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < mib; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block);
    }
    return path;
}

void runPrompt(const QString &mediaPaths)
{
    static qint64 chatId = 1;
    ++chatId;
    SQLiteManager::instance().createChat(chatId);
    const qint64 promptId = SQLiteManager::instance().savePrompt(chatId, mediaPaths, QStringLiteral("Describe it"));
    QStringList ids;
    for (int i = 0; i < kModels; ++i)
        ids.append(QStringLiteral("vendor%1/model").arg(i));
    bool launched = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &launched] {
        if (launched && modelCallsInFlight() == 0)
            loop.quit();
    });
    const auto launch = [](qint64 chat, qint64 prompt, QStringList models, QString paths, bool *done) -> QCoro::Task<> {
        try {
            co_await fireParallelOpenRouterRequests(QStringLiteral("sk-bench"), QStringLiteral("Describe it"), chat,
                                                    prompt, models, {}, 1440, paths);
        } catch (const std::exception &error) {
            qFatal("the run failed: %s", error.what());
        }
        *done = true;
    };
    QCoro::Task<> run = launch(chatId, promptId, ids, mediaPaths, &launched);
    poll.start(5);
    loop.exec();
    const QList<SqlRow> rows = SQLiteManager::database().query(
        QStringLiteral("SELECT status, response_text FROM ai_responses WHERE prompt_id = ?;"), {promptId});
    int answered = 0;
    for (const SqlRow &row : rows)
        answered += row.value(QStringLiteral("status")).toString() == QLatin1String("success");
    if (answered != kModels)
        qFatal("%d of %d models answered: %s", answered, kModels,
               qPrintable(rows.value(0).value(QStringLiteral("response_text")).toString()));
}

void BM_AttachmentToSixteen(benchmark::State &state)
{
    appTimings().launchGapMs = 0;
    const int mib = int(state.range(0));
    const QString path = writeAttachment(mib);
    std::vector<double> peaks;
    for (auto _ : state) {
        const double before = statusMb("VmRSS");
        resetPeakMemory();
        runPrompt(path);
        peaks.push_back(statusMb("VmHWM") - before);
    }
    state.counters["peak_mb"] = median(peaks);
    state.counters["file_mb"] = mib;
}
BENCHMARK(BM_AttachmentToSixteen)
    ->ArgName("mib")
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeTexts(); // as the application does
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    SQLiteManager::initialize();
    ServerThread server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SQLiteManager::closeDatabase();
    return 0;
}
