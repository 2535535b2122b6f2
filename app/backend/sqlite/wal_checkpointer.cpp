#include "wal_checkpointer.h"

#include "log_categories.h"

#include <sqlite3.h>

WalCheckpointer &WalCheckpointer::instance()
{
    // Never destroyed: a database closed during the program's exit still releases its
    // file here. A checkpoint cut by the exit leaves the database whole.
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
    if (m_openPath != path)
        return;
    // sqlite3_interrupt may be called from any thread; the checkpoint stops at its next page.
    if (m_running && m_db)
        sqlite3_interrupt(m_db);
    m_changed.wait(lock, [this] { return !m_running; });
    closeConnection();
}

void WalCheckpointer::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running && m_requested.isEmpty(); });
}

void WalCheckpointer::closeConnection()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_openPath.clear();
}

void WalCheckpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_requested.isEmpty(); });
        const QString path = std::exchange(m_requested, QString());
        if (m_openPath != path)
            closeConnection();
        if (!m_db) {
            // Never creates the file: it must be the one the main connection has open.
            // A connection finds the log only when it first reads the file.
            if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
                || sqlite3_exec(m_db, "SELECT 1 FROM sqlite_master LIMIT 1;", nullptr, nullptr, nullptr) != SQLITE_OK) {
                qCWarning(lcDb).noquote()
                    << QStringLiteral("Checkpoint connection failed: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
                closeConnection();
                m_changed.notify_all();
                continue;
            }
            m_openPath = path;
        }
        m_running = true;
        sqlite3 *db = m_db;
        lock.unlock();
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        m_running = false;
        // Busy: another checkpoint ran; interrupted: the file is being closed.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_INTERRUPT)
            qCWarning(lcDb).noquote() << QStringLiteral("Checkpoint failed: ") + QString::fromUtf8(sqlite3_errstr(rc));
        m_changed.notify_all();
    }
}
