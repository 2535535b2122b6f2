#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies a database's write-ahead log back into the database file on a thread of its
// own, through a connection of its own, so that the writes and syncs of a checkpoint
// never hold up the interface thread. A passive checkpoint never waits for the main
// connection, and the main connection never waits for it: it keeps appending to the
// log while a checkpoint runs.
class WalCheckpointer
{
public:
    static WalCheckpointer &instance();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Asks for a checkpoint of the file at path and returns at once. Requests that
    // arrive while one runs are served by one more checkpoint after it.
    void request(const QString &path);
    // Stops a running checkpoint of path and closes the connection to it, waiting for
    // both; called before the main connection to that file closes.
    void release(const QString &path);
    // Waits until no checkpoint runs or waits to run.
    void waitUntilIdle();

private:
    WalCheckpointer();
    void run();
    void closeConnection();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_requested; // the file to checkpoint next, empty when none
    bool m_running = false;
    // Used by the worker; closed by release() only while no checkpoint runs.
    sqlite3 *m_db = nullptr;
    QString m_openPath;
    std::thread m_worker;
};
