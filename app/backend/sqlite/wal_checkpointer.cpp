#include "wal_checkpointer.h"

#include "log_categories.h"

#include <sqlite3.h>

namespace {

// A passive checkpoint of the file at path through a connection of its own, which is
// published in *db while it is open. Returns SQLite's result code.
int checkpointOnce(const QString &path, sqlite3 **db, std::mutex &mutex)
{
    sqlite3 *connection = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    {
        std::lock_guard lock(mutex);
        *db = connection;
    }
    // A connection finds the log only when it first reads the file.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(connection, "SELECT 1 FROM sqlite_master LIMIT 1;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    {
        std::lock_guard lock(mutex);
        *db = nullptr;
    }
    sqlite3_close_v2(connection);
    return rc;
}

} // namespace

WalCheckpointer &WalCheckpointer::instance()
{
    // Never destroyed: a database closed during the program's exit still comes here.
    // A checkpoint cut short by the exit leaves the database whole.
    static WalCheckpointer *checkpointer = new WalCheckpointer;
    return *checkpointer;
}

WalCheckpointer::WalCheckpointer() : m_worker([this] { run(); })
{
}

void WalCheckpointer::request(const QString &path)
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = path;
    }
    m_changed.notify_all();
}

void WalCheckpointer::release(const QString &path)
{
    std::unique_lock lock(m_mutex);
    if (m_requested == path)
        m_requested.clear();
    // sqlite3_interrupt may be called from any thread; the checkpoint stops at its next page.
    if (m_running == path && m_db)
        sqlite3_interrupt(m_db);
    m_changed.wait(lock, [this, &path] { return m_running != path; });
}

void WalCheckpointer::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_running.isEmpty() && m_requested.isEmpty(); });
}

void WalCheckpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_requested.isEmpty(); });
        m_running = std::exchange(m_requested, QString());
        const QString path = m_running;
        lock.unlock();
        const int rc = checkpointOnce(path, &m_db, m_mutex);
        // Busy: another checkpoint was running; interrupted: the file is being closed.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_INTERRUPT)
            qCWarning(lcDb).noquote() << QStringLiteral("Checkpoint of the database log failed: ")
                    + QString::fromUtf8(sqlite3_errstr(rc));
        lock.lock();
        m_running.clear();
        m_changed.notify_all();
    }
}
