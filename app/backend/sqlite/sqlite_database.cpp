/*
 * Runs SQL texts on one SQLite connection and converts values between Qt and SQLite. A text goes
 * to statementFor, which returns the cached statement or has prepareOne make one; a StatementRun
 * then binds the values, steps through the rows and leaves the statement ready for its next run.
 * The cached statements belong to the connection, so close finalises them before it gives up the
 * handle. SqliteWriteBatch sits on top and sends its BEGIN and COMMIT through the same execute.
 */
#include "sqlite_database.h"

#include "backend/sqlite/wal_checkpointer.h"

#include <sqlite3.h>

#include <utility>

namespace {

// SQLite keeps one message per connection and a later call may overwrite it, so this has to run
// right after the failing call, before any reset or finalise.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    throw SqliteError((detail.isEmpty() ? what : what + QStringLiteral(": ") + detail).toStdString());
}

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // SQLite integers are signed 64-bit, so values above 9223372036854775807 wrap:
            // 18446744073709551615 is stored as -1 and reads back as -1.
            rc = sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array is
            // gone before the statement is stepped.
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(db, QStringLiteral("Could not bind value %1").arg(index));
}

// The type is asked for before the value is read, because a read may convert the value in place
// and leave the reported type undefined.
QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        // The length is asked for after the text pointer, so it counts the UTF-8 bytes of that
        // form, and text after an embedded NUL is kept.
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return QByteArray(data, sqlite3_column_bytes(stmt, column));
    }
    default:
        return QVariant();
    }
}

bool onlyWhitespace(const char *text)
{
    for (; text && *text; ++text) {
        if (!(*text == ' ' || *text == '\n' || *text == '\r' || *text == '\t'))
            return false;
    }
    return true;
}

// Prepares sql as one statement. Throws when it holds no statement or more than one.
sqlite3_stmt *prepareOne(sqlite3 *db, const QString &sql)
{
    // tail points into this buffer, so the buffer must live until the tail has been checked.
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail)
        != SQLITE_OK)
        fail(db, QStringLiteral("Could not prepare statement"));
    // Blank or comment-only text prepares with SQLITE_OK but yields a null statement.
    if (!stmt)
        throw SqliteError("The statement is empty");
    // "SELECT 1; " leaves the tail " " and passes; "SELECT 1; SELECT 2" leaves " SELECT 2" and is
    // refused. A comment after the semicolon is refused as well.
    if (!onlyWhitespace(tail)) {
        sqlite3_finalize(stmt);
        throw SqliteError("Only one statement can be run at a time");
    }
    return stmt;
}

// One run of a cached statement: binds the values, steps, and at the end (also by an
// exception) resets the statement, so that it holds no lock and no value between runs.
class StatementRun
{
public:
    StatementRun(sqlite3 *db, sqlite3_stmt *stmt, const QVariantList &params) : m_db(db), m_stmt(stmt)
    {
        // SQLite would treat a parameter without a value as NULL and say nothing, so a wrong count
        // is caught before the first bind.
        if (params.size() != sqlite3_bind_parameter_count(m_stmt))
            throw SqliteError(QStringLiteral("The statement takes %1 values but %2 were given")
                                  .arg(sqlite3_bind_parameter_count(m_stmt))
                                  .arg(params.size())
                                  .toStdString());
        try {
            for (int i = 0; i < params.size(); ++i)
                bindValue(db, m_stmt, i + 1, params.at(i));
        } catch (...) {
            // The destructor does not run when a constructor throws, so the values bound so far
            // are cleared here. Nothing has been stepped yet, so no reset is needed.
            sqlite3_clear_bindings(m_stmt);
            throw;
        }
    }
    ~StatementRun()
    {
        // After a failed step the reset returns the same error again; step has already thrown it,
        // so the result is ignored.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StatementRun(const StatementRun &) = delete;
    StatementRun &operator=(const StatementRun &) = delete;

    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, QStringLiteral("Statement failed"));
    }

    // Valid only after step returned true. The map is keyed by column name: it iterates in name
    // order, not in SELECT order, and of two columns with the same name the later one wins.
    SqlRow row() const
    {
        SqlRow row;
        const int count = sqlite3_column_count(m_stmt);
        for (int c = 0; c < count; ++c)
            row.insert(QString::fromUtf8(sqlite3_column_name(m_stmt, c)), columnValue(m_stmt, c));
        return row;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle. It holds the message and must be closed, so
        // the text is copied out first.
        const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw SqliteError(QStringLiteral("Could not open database %1: %2").arg(path, detail).toStdString());
    }
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db, path));
}

SqliteDatabase::SqliteDatabase(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path))
{
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

// Can be called repeatedly: a second call finds no statements and a null handle. The checkpointer
// is released while the handle is still set, so that happens once per connection.
void SqliteDatabase::close()
{
    clearStatements();
    if (m_db && m_checkpointPages > 0)
        WalCheckpointer::instance().release(m_path);
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3 *SqliteDatabase::handleOrThrow() const
{
    if (!m_db)
        throw SqliteError("The database is closed");
    return m_db;
}

// The key is the exact text, so "SELECT 1" and "SELECT 1;" take two entries. The cache keeps
// ownership, and the pointer is good only until clearStatements runs.
sqlite3_stmt *SqliteDatabase::statementFor(const QString &sql)
{
    sqlite3 *db = handleOrThrow();
    if (sqlite3_stmt *cached = m_statements.value(sql))
        return cached;
    // Prepared before the cache is trimmed, so a text that fails to prepare leaves the cache as it
    // was.
    sqlite3_stmt *stmt = prepareOne(db, sql);
    // The application runs a few dozen distinct texts; a flood of others (they would
    // have to be made at run time) must not keep growing the cache.
    if (m_statements.size() >= kMaxCachedStatements)
        clearStatements();
    m_statements.insert(sql, stmt);
    return stmt;
}

void SqliteDatabase::clearStatements()
{
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
}

void SqliteDatabase::execute(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = statementFor(sql);
    StatementRun run(m_db, stmt, params);
    // Stepping to the end matters even for unwanted rows, since a statement is complete only once
    // SQLite reports SQLITE_DONE.
    while (run.step()) { }
}

QList<SqlRow> SqliteDatabase::query(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = statementFor(sql);
    StatementRun run(m_db, stmt, params);
    QList<SqlRow> rows;
    while (run.step())
        rows.append(run.row());
    return rows;
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handleOrThrow());
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(handleOrThrow());
}

bool SqliteDatabase::inTransaction() const
{
    // Autocommit is off exactly between BEGIN and the COMMIT or ROLLBACK that ends it.
    return sqlite3_get_autocommit(handleOrThrow()) == 0;
}

void SqliteDatabase::checkpointInBackground(int pages)
{
    sqlite3 *db = handleOrThrow();
    m_checkpointPages = pages;
    // Automatic checkpoints use the same single hook slot as sqlite3_wal_hook, so they are
    // switched off first; in the reverse order this call would remove the hook set below.
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_wal_hook(
        db,
        [](void *self, sqlite3 *, const char *, int pagesInLog) {
            const auto *database = static_cast<const SqliteDatabase *>(self);
            if (pagesInLog >= database->m_checkpointPages)
                WalCheckpointer::instance().request(database->m_path);
            // Any other code would be reported as the failure of a statement whose commit has
            // already happened.
            return SQLITE_OK;
        },
        this);
}

SqliteWriteBatch::SqliteWriteBatch(SqliteDatabase &db)
{
    if (db.inTransaction())
        return;
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not at the first
    // write. m_db is set only after this succeeds.
    db.execute(QStringLiteral("BEGIN IMMEDIATE;"));
    m_db = &db;
}

SqliteWriteBatch::~SqliteWriteBatch()
{
    try {
        commit();
    } catch (const SqliteError &) {
        // A destructor must not throw; SQLite has rolled the batch back by itself.
    }
}

void SqliteWriteBatch::commit()
{
    // The pointer is cleared first, so the destructor does nothing after an explicit commit. A
    // nested batch has a null pointer here and leaves the commit to the outer transaction.
    SqliteDatabase *db = std::exchange(m_db, nullptr);
    // A severe error (disk full, I/O) may already have ended the transaction.
    if (db && db->isOpen() && db->inTransaction())
        db->execute(QStringLiteral("COMMIT;"));
}
