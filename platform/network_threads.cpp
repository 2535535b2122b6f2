#include "network_threads.h"

#include "app_owned.h"
#include "http_call.h"
#include "task_end.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace NetworkThreads {

namespace {

// A network thread. Once its event loop has stopped it ends its tasks, so that a read
// still running there runs on to its end, and destroys what it made for its reads (its
// network managers, their replies and their own threads) itself, rather than by a
// deleteLater(), which is no longer delivered once the application object is destroying
// its children.
class Reader : public QThread
{
public:
    Reader() : m_context(new QObject)
    {
        setObjectName(QStringLiteral("Network reader"));
        m_context->moveToThread(this);
    }
    ~Reader() override
    {
        quit();
        wait();
    }

    // The object whose queued calls run on this thread; it goes with the thread.
    QObject *context() const { return m_context; }

protected:
    void run() override
    {
        exec();
        TaskEnd::reach();
        HttpCall::dropManagersOfThisThread();
        delete m_context;
    }

private:
    QObject *m_context;
};

class ThreadSet : public QObject, public AppOwned<ThreadSet>
{
public:
    // The threads end when the application object begins to go, while events still reach
    // every thread: once it destroys its children, where this set goes, none does, and the
    // network managers' own threads would end without tidying up.
    ThreadSet() { qAddPostRoutine(&ThreadSet::endThreadsOfCurrent); }
    ~ThreadSet() override { m_workers.clear(); } // threads started after that

    void start(std::function<void(std::function<void()>)> job)
    {
        Q_ASSERT(QThread::currentThread() == thread());
        Worker &worker = leastBusy();
        ++*worker.busy;
        QMetaObject::invokeMethod(
            worker.thread->context(), [job = std::move(job), busy = worker.busy] { job([busy] { --*busy; }); },
            Qt::QueuedConnection);
    }

private:
    struct Worker
    {
        std::unique_ptr<Reader> thread;
        std::shared_ptr<std::atomic<int>> busy;
    };

    static void endThreadsOfCurrent()
    {
        if (ThreadSet *set = current())
            set->m_workers.clear();
    }

    Worker &leastBusy()
    {
        const auto idlest = std::min_element(m_workers.begin(), m_workers.end(), [](const Worker &a, const Worker &b) {
            return a.busy->load() < b.busy->load();
        });
        const int most = std::max(2, QThread::idealThreadCount() / 2);
        if (idlest != m_workers.end() && (idlest->busy->load() == 0 || int(m_workers.size()) >= most))
            return *idlest;
        auto thread = std::make_unique<Reader>();
        thread->start();
        m_workers.push_back({std::move(thread), std::make_shared<std::atomic<int>>(0)});
        return m_workers.back();
    }

    std::vector<Worker> m_workers;
};

} // namespace

void start(std::function<void(std::function<void()> done)> job)
{
    if (ThreadSet *set = ThreadSet::instance())
        set->start(std::move(job));
}

void backToInterface(std::function<void()> job)
{
    // Posted to the thread set, which waits for its threads before it goes, so that the
    // job never reaches an object being destroyed.
    if (ThreadSet *set = ThreadSet::current())
        QMetaObject::invokeMethod(set, std::move(job), Qt::QueuedConnection);
}

} // namespace NetworkThreads
