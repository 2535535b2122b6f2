#include "file_threads.h"

#include "app_owned.h"

#include <QThread>
#include <QThreadPool>

namespace FileThreads {

namespace {

class Pool : public QObject, public AppOwned<Pool>
{
public:
    ~Pool() override
    {
        m_threads.clear();
        m_threads.waitForDone();
    }

    void start(std::function<void()> job, bool urgent)
    {
        Q_ASSERT(QThread::currentThread() == thread());
        m_threads.start(std::move(job), urgent ? 1 : 0);
    }

private:
    friend class AppOwned<Pool>;
    Pool() { m_threads.setObjectName(QStringLiteral("File work")); }

    QThreadPool m_threads;
};

} // namespace

bool start(std::function<void()> job, bool urgent)
{
    Pool *pool = Pool::instance();
    if (!pool)
        return false;
    pool->start(std::move(job), urgent);
    return true;
}

void backToInterface(std::function<void()> job)
{
    // Posted to the pool, which waits for its threads before it goes, so that the job
    // never reaches an object being destroyed.
    if (Pool *pool = Pool::current())
        QMetaObject::invokeMethod(pool, std::move(job), Qt::QueuedConnection);
}

} // namespace FileThreads
