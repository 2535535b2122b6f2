#include "detached_task.h"
#include "fakecloud_fixture.h"
#include "file_threads.h"
#include "http_call.h"
#include "network_threads.h"
#include "next_signal.h"
#include "task_end.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

// Something that never happens unless a test makes it.
class Never : public QObject
{
    Q_OBJECT
signals:
    void happened(int value);
};

namespace {

// What a waiting task saw of its wait, once it went on.
struct Seen
{
    QString outcome;
};

// Waits in the way `wait` names for something that does not come by itself, and notes
// how the wait ended.
QCoro::Task<> waitOnce(QString wait, QUrl hangingUrl, std::shared_ptr<Seen> seen, std::shared_ptr<QSemaphore> held,
                       std::shared_ptr<QSemaphore> worked)
{
    if (wait == QLatin1String("HTTP exchange")) {
        const HttpExchange reply = co_await HttpCall("GET", hangingUrl).timeout(60s).send();
        seen->outcome = reply.outcome == HttpExchange::Outcome::Abandoned ? QStringLiteral("cut short")
                                                                          : reply.errorString;
    } else if (wait == QLatin1String("next signal")) {
        Never never;
        const std::optional<int> value = co_await nextSignal(&never, &Never::happened, 60s);
        seen->outcome = value ? QStringLiteral("signal") : QStringLiteral("cut short");
    } else if (wait == QLatin1String("pause")) {
        co_await pauseFor(60s);
        seen->outcome = QStringLiteral("cut short");
    } else {
        try {
            if (wait == QLatin1String("file-thread work")) {
                std::function<int()> work = [held, worked] {
                    held->acquire();
                    worked->release();
                    return 1;
                };
                co_await onFileThread<int>(std::move(work));
            } else {
                std::function<QCoro::Task<int>()> work = [held]() -> QCoro::Task<int> {
                    while (!held->tryAcquire())
                        co_await pauseFor(5ms);
                    co_return 1;
                };
                co_await onNetworkThread<int>(std::move(work));
            }
            seen->outcome = QStringLiteral("work done");
        } catch (const TaskEnded &) {
            seen->outcome = QStringLiteral("cut short");
        }
    }
}

} // namespace

class TestTaskEnd : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TaskEnd::resetForTesting(); }

    // Every kind of wait that a task left pending ends with the program's tasks: the task
    // runs on to its end (so nothing of it stays behind) and learns that its wait was cut
    // short. A wait begun after the end ends at once. Work on a network thread goes on to
    // its own end without anybody waiting for it.
    void pendingWaitsEnd_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::addColumn<bool>("begunAfterTheEnd");
        for (const char *wait : {"HTTP exchange", "next signal", "pause", "file-thread work", "network-thread work"}) {
            QTest::addRow("%s", wait) << QString::fromLatin1(wait) << false;
            QTest::addRow("%s, begun after the end", wait) << QString::fromLatin1(wait) << true;
        }
    }
    void pendingWaitsEnd()
    {
        QFETCH(QString, wait);
        QFETCH(bool, begunAfterTheEnd);
        FakeCloudFixture cloud;
        cloud.documents().queueFault(fakecloud::ReplyFault::hang(), 3);
        const QUrl hanging(cloud.documentsBaseUrl().toString() + QStringLiteral("/users/ann"));
        const auto seen = std::make_shared<Seen>();
        const auto held = std::make_shared<QSemaphore>();
        const auto worked = std::make_shared<QSemaphore>();

        if (begunAfterTheEnd)
            endDetachedTasks();
        launchDetached(waitOnce(wait, hanging, seen, held, worked), QStringLiteral("waiting task"));
        if (!begunAfterTheEnd) {
            if (wait.contains(QLatin1String("HTTP")))
                QTRY_COMPARE(cloud.server().requests().size(), 1);
            QCOMPARE(pendingDetachedTasks().count(QStringLiteral("waiting task")), 1);
            QVERIFY(seen->outcome.isEmpty());
            endDetachedTasks();
        }
        QCOMPARE(pendingDetachedTasks().count(QStringLiteral("waiting task")), 0);
        QCOMPARE(seen->outcome, QStringLiteral("cut short"));

        // Work that another thread still does hands its result to nobody.
        TaskEnd::resetForTesting();
        held->release();
        QTRY_COMPARE(pendingDetachedTasks(), QStringList());
        if (wait == QLatin1String("file-thread work") && !begunAfterTheEnd)
            QTRY_COMPARE(worked->available(), 1);
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestTaskEnd)
#include "tst_task_end.moc"
