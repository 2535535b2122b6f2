#include "network_threads.h"

#include "app_owned.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace NetworkThreads {

namespace {

class ThreadSet : public QObject, public AppOwned<ThreadSet>
{
public:
    ~ThreadSet() override
    {
        for (Worker &worker : m_workers) {
            worker.thread->quit();
            worker.thread->wait();
            // Once its thread has ended nothing runs on it; a deleteLater() from the end
            // of the thread would find no event loop left to do it.
            delete worker.context;
            delete worker.thread;
        }
    }

    void start(std::function<void(std::function<void()>)> job)
    {
        Q_ASSERT(QThread::currentThread() == thread());
        Worker &worker = leastBusy();
        ++*worker.busy;
        QMetaObject::invokeMethod(
            worker.context, [job = std::move(job), busy = worker.busy] { job([busy] { --*busy; }); },
            Qt::QueuedConnection);
    }

private:
    struct Worker
    {
        QThread *thread;
        QObject *context; // lives on `thread`
        std::shared_ptr<std::atomic<int>> busy;
    };

    Worker &leastBusy()
    {
        const auto idlest = std::min_element(m_workers.begin(), m_workers.end(), [](const Worker &a, const Worker &b) {
            return a.busy->load() < b.busy->load();
        });
        const int most = std::max(2, QThread::idealThreadCount() / 2);
        if (idlest != m_workers.end() && (idlest->busy->load() == 0 || int(m_workers.size()) >= most))
            return *idlest;
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("Network reader"));
        auto *context = new QObject;
        context->moveToThread(thread);
        thread->start();
        m_workers.push_back({thread, context, std::make_shared<std::atomic<int>>(0)});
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
