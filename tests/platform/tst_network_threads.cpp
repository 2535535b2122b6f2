#include "await_outcome.h"
#include "detached_task.h"
#include "fakecloud_fixture.h"
#include "http_call.h"
#include "network_threads.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using fakecloud::ReplyScript;

namespace {

const char kProgramSide[] = "--read-until-the-end";

// Answers "/whole" at once and keeps every other request waiting for ten minutes.
class WholeOrHanging : public fakecloud::FakeService
{
public:
    ReplyScript handle(const fakecloud::HttpRequest &, const QByteArray &subPath) override
    {
        if (subPath == "/whole")
            return ReplyScript::full(200, "text/plain", "whole");
        return ReplyScript().wait(600000);
    }
};

QCoro::Task<int> statusOf(QUrl url)
{
    HttpCall call("GET", url);
    call.timeout(10min);
    QCoro::Task<HttpExchange> sending = call.send();
    const HttpExchange reply = co_await sending;
    co_return reply.status;
}

std::function<QCoro::Task<int>()> readOf(const QString &address)
{
    return [url = QUrl(address)] { return statusOf(url); };
}

// The sockets this process holds open.
int openSockets()
{
    int sockets = 0;
    for (const std::filesystem::directory_entry &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code closed; // since the listing was read
        if (std::filesystem::read_symlink(fd.path(), closed).string().starts_with("socket:"))
            ++sockets;
    }
    return sockets;
}

// The program side of readsEndWithTheApplication(), at the origin of the fake cloud: a
// read on one network thread waits for its reply when the program ends, and a whole
// read on another has left its connection open for the next request. It ends the way
// the host does, and tells how many sockets it still holds, and how many of its tasks
// have not ended, once the application object has gone.
int readUntilTheEnd(int argc, char *argv[])
{
    {
        QCoreApplication application(argc, argv);
        const QString origin = QString::fromLocal8Bit(argv[2]);
        const std::function<QCoro::Task<int>()> hanging = readOf(origin + QStringLiteral("/raw/hang"));
        launchDetached(onNetworkThread(hanging), QStringLiteral("read at the end"));
        const std::function<QCoro::Task<int>()> whole = readOf(origin + QStringLiteral("/raw/whole"));
        if (awaitTask(onNetworkThread(whole)) != 200)
            return 2;
        std::puts("reading");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line); // once the other read has reached the cloud
        endDetachedTasks();
    }
    std::printf("open sockets: %d, tasks pending: %d\n", openSockets(), int(pendingDetachedTasks().size()));
    return 0;
}

} // namespace

class TestNetworkThreads : public QObject
{
    Q_OBJECT
private slots:
    // The network threads end before the application object goes: a read still waiting
    // there runs on to its end, and the network managers of each thread go, their own
    // threads and connections too (the one that read, and the one kept open for the next
    // request). Nothing of theirs is still open, running or waiting as the process ends.
    void readsEndWithTheApplication()
    {
        FakeCloudFixture cloud;
        QVERIFY(cloud.isListening());
        cloud.server().mount("/raw", std::make_shared<WholeOrHanging>());
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kProgramSide), cloud.server().origin()});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY2(program.canReadLine() || program.state() == QProcess::NotRunning,
                     program.readAllStandardError().constData());
        QCOMPARE(program.readLine(), QByteArray("reading\n"));
        QTRY_COMPARE(cloud.server().requestsTo("/hang").size(), 1);
        QSignalSpy finished(&program, &QProcess::finished);
        program.write("end\n");
        QVERIFY(finished.wait(60000));
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, errors.constData());
        QCOMPARE(program.readAllStandardOutput(), QByteArray("open sockets: 0, tasks pending: 0\n"));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], kProgramSide) == 0)
        return readUntilTheEnd(argc, argv);
    QCoreApplication application(argc, argv);
    TestNetworkThreads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_network_threads.moc"
