#include "file_threads.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace FileThreads {

namespace {

// The file thread with an object living on it, made on first use on the interface thread
// as a child of the application object. It is cleared only once its thread has ended.
class FileThread : public QObject
{
public:
    static QPointer<FileThread> &current()
    {
        static QPointer<FileThread> instance;
        return instance;
    }
    static FileThread *instance()
    {
        QPointer<FileThread> &instance = current();
        if (!instance && QCoreApplication::instance()) {
            instance = new FileThread;
            instance->setParent(QCoreApplication::instance());
        }
        return instance;
    }

    FileThread()
    {
        m_thread.setObjectName(QStringLiteral("File work"));
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }
    ~FileThread() override
    {
        m_thread.quit();
        m_thread.wait();
        // Its thread has ended: nothing runs on it any more.
        delete m_context;
    }

    void start(std::function<void()> job)
    {
        QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject *m_context; // lives on m_thread
};

} // namespace

void start(std::function<void()> job)
{
    if (FileThread *thread = FileThread::instance())
        thread->start(std::move(job));
}

void backToInterface(std::function<void()> job)
{
    // Posted to the thread's owner, which waits for the thread before it goes, so that the
    // job never reaches an object being destroyed.
    if (FileThread *thread = FileThread::current())
        QMetaObject::invokeMethod(thread, std::move(job), Qt::QueuedConnection);
}

} // namespace FileThreads
