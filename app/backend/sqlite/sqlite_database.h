#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// An error of the database layer; what() is the text that callers log or show.
class SqliteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// One result row: column name -> value. NULL reads as an invalid QVariant, INTEGER as
// qint64, REAL as double, TEXT as QString and BLOB as QByteArray.
using SqlRow = QVariantMap;

// A thin owner of one SQLite connection. Every statement is prepared on its own and
// takes its values as bound parameters; a text with more than one statement is
// refused. A statement is prepared once per connection and kept for the next run of
// the same text; close() finalises them all. After close() every operation fails with
// a clear error.
class SqliteDatabase
{
public:
    // Opens (without creating) the database file at path. Throws SqliteError.
    static std::unique_ptr<SqliteDatabase> open(const QString &path);

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    QString path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // Runs one statement that returns no rows (or whose rows are not wanted).
    void execute(const QString &sql, const QVariantList &params = {});
    // Runs one statement and returns its rows in order.
    QList<SqlRow> query(const QString &sql, const QVariantList &params = {});

    qint64 lastInsertRowId() const;
    int changes() const;
    // Whether an explicit transaction is open on the connection.
    bool inTransaction() const;

    // Moves the write-ahead log's checkpoints off this connection's thread: the
    // connection stops checkpointing by itself, and each commit that leaves at least
    // `pages` pages in the log asks the background checkpointer for one.
    void checkpointInBackground(int pages = kCheckpointPages);
    // SQLite's own threshold for its automatic checkpoints.
    static constexpr int kCheckpointPages = 1000;

private:
    static constexpr qsizetype kMaxCachedStatements = 128;

    SqliteDatabase(sqlite3 *db, QString path);
    sqlite3 *handleOrThrow() const;
    // The prepared statement of sql, from the cache or prepared now. Throws SqliteError.
    sqlite3_stmt *statementFor(const QString &sql);
    void clearStatements();

    sqlite3 *m_db = nullptr;
    QString m_path;
    int m_checkpointPages = 0; // 0: the connection checkpoints by itself
    QHash<QString, sqlite3_stmt *> m_statements;
};

// Groups the writes made while it lives into one transaction, so they cost one commit
// (one sync of the log) instead of one each. A failed statement inside it undoes only
// itself, as it would outside, so the transaction is committed whether the scope ends
// normally or by an exception: the writes that succeeded stand, as they did one by one.
// Inside another transaction it does nothing.
class SqliteWriteBatch
{
public:
    explicit SqliteWriteBatch(SqliteDatabase &db);
    ~SqliteWriteBatch();
    SqliteWriteBatch(const SqliteWriteBatch &) = delete;
    SqliteWriteBatch &operator=(const SqliteWriteBatch &) = delete;

    // Commits now, throwing SqliteError when the commit fails.
    void commit();

private:
    SqliteDatabase *m_db = nullptr; // null when there is nothing to commit
};
