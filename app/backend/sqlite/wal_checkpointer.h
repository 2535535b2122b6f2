#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies a database's write-ahead log back into the database file on a thread of its
// own, through a connection of its own that lives only for that checkpoint, so that
// the writes and syncs of a checkpoint never hold up the interface thread. A passive
// checkpoint never waits for the main connection, and the main connection never waits
// for it: it keeps appending to the log while a checkpoint runs.
class WalCheckpointer
{
public:
    static WalCheckpointer &instance();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Asks for a checkpoint of the file at path and returns at once. Requests that
    // arrive while one runs are served by one more checkpoint after it.
    void request(const QString &path);
    // Drops a waiting request for path and stops a running checkpoint of it, waiting
    // until its connection is closed; called before the main connection closes.
    void release(const QString &path);
    // Waits until no checkpoint runs or waits to run.
    void waitUntilIdle();

private:
    WalCheckpointer();
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_requested;     // the file to checkpoint next, empty when none
    QString m_running;       // the file being checkpointed, empty when none
    sqlite3 *m_db = nullptr; // the running checkpoint's connection
    std::thread m_worker;
};
