#include "await_outcome.h"
#include "custom_code/actions/user_folders.h"
#include "custom_code/actions/whole_file_batch.h"
#include "file_threads.h"
#include "task_end.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry of the folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Files closed after writing, and files removed, in one folder, as the kernel reports
// them; waited for without running the event loop, which would hand a batch its files.
class FolderEvents
{
public:
    explicit FolderEvents(const QString &folder) : m_fd(::inotify_init1(IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE | IN_DELETE);
    }
    ~FolderEvents() { ::close(m_fd); }
    FolderEvents(const FolderEvents &) = delete;
    FolderEvents &operator=(const FolderEvents &) = delete;

    // Whether `count` events of `kind` (IN_CLOSE_WRITE or IN_DELETE) have come, within 20 s.
    bool waitFor(uint32_t kind, int count)
    {
        const QDeadlineTimer deadline(20s);
        while (m_seen.value(kind) < count) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
                return false;
            alignas(inotify_event) char buffer[4096];
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t offset = 0; offset < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                ++m_seen[event->mask & (IN_CLOSE_WRITE | IN_DELETE)];
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

private:
    int m_fd;
    QHash<uint32_t, int> m_seen;
};

} // namespace

class TestWholeFileBatch : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TaskEnd::resetForTesting(); }

    // Nothing is visible under a final name before the commit, and after it every file
    // is whole under its name with no temporary left over.
    void filesTakeTheirNamesOnlyAtTheCommit()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.csv"));
        const QString b = dir.filePath(QStringLiteral("b b.csv"));
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        {
            WholeFileBatch batch;
            batch.add(a, "first");
            batch.add(b, QByteArray(100000, 'x'));
            QVERIFY(WholeFileBatch::isHeld(a));
            awaitTask(batch.write());
            QCOMPARE(entries(dir.path()).size(), 3); // the two temporaries and "plain"
            QVERIFY(!QFile::exists(a));
            QVERIFY(!QFile::exists(b));
            QCOMPARE(batch.commit(), (QStringList{QString(), QString()}));
            QVERIFY(!WholeFileBatch::isHeld(a));
        }
        QCOMPARE(entries(dir.path()), (QStringList{"a.csv", "b b.csv", "plain"}));
        QCOMPARE(readAll(a), QByteArray("first"));
        QCOMPARE(readAll(b), QByteArray(100000, 'x'));
        // The mode a plain new file gets, not a temporary file's owner-only mode.
        QCOMPARE(QFile::permissions(a), plain.permissions());
    }

    // A name taken between the choice and the commit is reported and the file there is
    // kept; the other files still get their names.
    void aTakenNameIsNeverReplaced()
    {
        QTemporaryDir dir;
        const QString taken = dir.filePath(QStringLiteral("taken.csv"));
        const QString free = dir.filePath(QStringLiteral("free.csv"));
        WholeFileBatch batch;
        batch.add(taken, "new");
        batch.add(free, "free");
        QFile other(taken);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("theirs");
        other.close();

        const QStringList outcomes = batch.commit();
        QCOMPARE(outcomes.size(), 2);
        QVERIFY2(outcomes.at(0).startsWith(QStringLiteral("cannot write ") + taken), qPrintable(outcomes.at(0)));
        QVERIFY(outcomes.at(1).isEmpty());
        QCOMPARE(readAll(taken), QByteArray("theirs"));
        QCOMPARE(readAll(free), QByteArray("free"));
        QCOMPARE(entries(dir.path()), (QStringList{"free.csv", "taken.csv"}));
    }

    void anAbandonedBatchLeavesNothing()
    {
        QTemporaryDir dir;
        {
            WholeFileBatch batch;
            batch.add(dir.filePath(QStringLiteral("a.csv")), "a");
            awaitTask(batch.write());
            QCOMPARE(entries(dir.path()).size(), 1);
        }
        QVERIFY(entries(dir.path()).isEmpty());
        QVERIFY(!WholeFileBatch::isHeld(dir.filePath(QStringLiteral("a.csv"))));
    }

    // The program's tasks end while a batch waits for its files, and the batch goes: no
    // file is left behind under a temporary name, whether it was written before the end
    // or only after the batch had gone (its job still waiting for a file thread).
    void endedTasksLeaveNoTemporary_data()
    {
        QTest::addColumn<bool>("writtenFirst");
        QTest::newRow("written before the end") << true;
        QTest::newRow("written after the batch went") << false;
    }
    void endedTasksLeaveNoTemporary()
    {
        QFETCH(bool, writtenFirst);
        QTemporaryDir dir;
        FolderEvents events(dir.path());
        // Every file thread (one per core) held until the batch has gone, so that its
        // jobs wait for one.
        const int threads = writtenFirst ? 0 : QThread::idealThreadCount();
        const auto held = std::make_shared<QSemaphore>();
        for (int i = 0; i < threads; ++i)
            QVERIFY(FileThreads::start([held] { held->acquire(); }));
        {
            const auto releaseThreads = qScopeGuard([held, threads] { held->release(threads); });
            WholeFileBatch batch;
            batch.add(dir.filePath(QStringLiteral("a.csv")), "a");
            batch.add(dir.filePath(QStringLiteral("b.csv")), QByteArray(100000, 'b'));
            QCoro::Task<void> writing = batch.write();
            if (writtenFirst)
                QVERIFY(events.waitFor(IN_CLOSE_WRITE, 2));
            TaskEnd::reach();
            QVERIFY_THROWS_EXCEPTION(TaskEnded, awaitTask(std::move(writing)));
        }
        QVERIFY(events.waitFor(IN_DELETE, 2));
        QCOMPARE(entries(dir.path()), QStringList());
        QVERIFY(!WholeFileBatch::isHeld(dir.filePath(QStringLiteral("a.csv"))));
    }

    // A file that cannot be written is reported; the others still get their names.
    void aMissingFolderIsAnError()
    {
        QTemporaryDir dir;
        WholeFileBatch batch;
        batch.add(dir.filePath(QStringLiteral("gone/a.csv")), "a");
        batch.add(dir.filePath(QStringLiteral("b.csv")), "b");
        awaitTask(batch.write());
        const QStringList outcomes = batch.commit();
        QCOMPARE(outcomes.size(), 2);
        QVERIFY2(
            outcomes.at(0).startsWith(QStringLiteral("cannot write ") + dir.filePath(QStringLiteral("gone/a.csv"))),
            qPrintable(outcomes.at(0)));
        QVERIFY(outcomes.at(1).isEmpty());
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("b.csv")});
    }
};

QTEST_GUILESS_MAIN(TestWholeFileBatch)
#include "tst_whole_file_batch.moc"
