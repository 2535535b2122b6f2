#include "sqlite_manager.h"

#include "log_categories.h"
#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

std::unique_ptr<SqliteDatabase> &handleSlot()
{
    static std::unique_ptr<SqliteDatabase> handle;
    return handle;
}

quint64 &epochSlot()
{
    static quint64 epoch = 0;
    return epoch;
}

void copySeedTo(const QString &path)
{
    makePrivateFolder(QFileInfo(path).absolutePath());
    QFile seed(SQLiteManager::seedResourcePath());
    if (!seed.open(QIODevice::ReadOnly))
        throw SqliteError(QStringLiteral("The seed database could not be read: %1").arg(seed.errorString()).toStdString());
    const QByteArray bytes = seed.readAll();
    // Written whole under a temporary name and renamed, so a crash never leaves a
    // half-copied database behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SqliteError(QStringLiteral("The database %1 could not be created: %2").arg(path, file.errorString()).toStdString());
    file.setPermissions(kOwnerOnlyFile);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw SqliteError(QStringLiteral("The database %1 could not be written: %2").arg(path, file.errorString()).toStdString());
    QFile::setPermissions(path, kOwnerOnlyFile);
}

} // namespace

SQLiteManager &SQLiteManager::instance()
{
    static SQLiteManager manager;
    return manager;
}

QString SQLiteManager::databaseFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("databases"));
}

bool SQLiteManager::isValidUserId(const QString &uid)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_-]{1,128}\\z"));
    return pattern.match(uid).hasMatch();
}

std::unique_ptr<SqliteDatabase> SQLiteManager::initializeDatabaseFromDbFile(const QString &name)
{
    const QString path = QDir(databaseFolder()).filePath(name + QStringLiteral(".db"));
    const QFileInfo info(path);
    if (!info.exists() || (info.isFile() && info.size() == 0))
        copySeedTo(path);
    auto db = SqliteDatabase::open(path);
    // SQLite reads the file only at the first statement; reading the schema here makes
    // a file that is no database fail the open instead of every later statement.
    db->query(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    // The write-ahead log turns each commit into one append and one sync of the log
    // instead of a journal file made, synced and removed per statement. With NORMAL
    // sync a commit that a power cut catches before the next checkpoint may be lost,
    // but the database is never corrupted. SQLite gives the -wal and -shm files the
    // mode of the database file, so they stay owner-only like it.
    db->query(QStringLiteral("PRAGMA journal_mode=WAL;"));
    db->execute(QStringLiteral("PRAGMA synchronous=NORMAL;"));
    // Only a checkpoint syncs the files; it copies the log back into the database on
    // a thread of its own, not at the interface thread's commit that fills the log.
    db->checkpointInBackground();
    return db;
}

void SQLiteManager::openAndUpkeep(const QString &name)
{
    auto opened = initializeDatabaseFromDbFile(name);
    closeDatabase();
    handleSlot() = std::move(opened);
    ++epochSlot();
    ensureOrvaneSchema();
}

void SQLiteManager::initialize()
{
    openAndUpkeep(sharedDatabaseName());
}

void SQLiteManager::reopen(const QString &name)
{
    openAndUpkeep(name);
}

void SQLiteManager::openUserDatabase(const QString &uid)
{
    if (uid.isEmpty())
        return;
    closeDatabase();
    try {
        if (!isValidUserId(uid))
            throw SqliteError("The user id cannot name a database file");
        instance().reopen(QStringLiteral("orvane_") + uid);
    } catch (const SqliteError &error) {
        const QString fallback = QStringLiteral("The user's database could not be opened; the shared one is used: ");
        qCWarning(lcDb).noquote() << fallback + error.message();
        initialize();
    }
}

void SQLiteManager::ensureOrvaneSchema()
{
    try {
        SqliteDatabase &db = database();
        db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS user_memory (\n  id INTEGER PRIMARY KEY CHECK (id = 1),\n  enabled INTEGER NOT NULL DEFAULT 0,\n  about_me TEXT NOT NULL DEFAULT '',\n  updated_at TEXT DEFAULT CURRENT_TIMESTAMP\n);\n"));
        db.execute(QStringLiteral("INSERT OR IGNORE INTO user_memory (id, enabled, about_me) VALUES (1, 0, '');"));
        db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS projects (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n  name TEXT NOT NULL,\n  created_at TEXT DEFAULT CURRENT_TIMESTAMP,\n  updated_at TEXT DEFAULT CURRENT_TIMESTAMP\n);\n"));
        db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS project_facts (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n  project_id INTEGER NOT NULL,\n  fact_text TEXT NOT NULL,\n  edited_by_user INTEGER NOT NULL DEFAULT 0,\n  created_at TEXT DEFAULT CURRENT_TIMESTAMP,\n  updated_at TEXT DEFAULT CURRENT_TIMESTAMP\n);\n"));
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_project_facts_project ON project_facts (project_id);"));

        const QList<SqlRow> columns = db.query(QStringLiteral("PRAGMA table_info(chats);"));
        bool hasProjectId = false;
        for (const SqlRow &column : columns) {
            if (column.value(QStringLiteral("name")).toString() == QLatin1String("project_id"))
                hasProjectId = true;
        }
        if (!hasProjectId)
            db.execute(QStringLiteral("ALTER TABLE chats ADD COLUMN project_id INTEGER;"));
        // The history lists chats newest first at every keystroke. This index holds what
        // its query reads, in its order, so SQLite neither sorts the chats nor looks each
        // one up in the table.
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_chats_history "
                                  "ON chats (updated_at DESC, id, is_starred, title);"));

        const QList<SqlRow> tables = db.query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
        QStringList names;
        for (const SqlRow &table : tables)
            names.append(table.value(QStringLiteral("name")).toString());
        qCInfo(lcDb).noquote() << QStringLiteral("ORVANE schema OK: ") + names.join(QStringLiteral(", "))
                                  + QStringLiteral(" | chats.project_id=true");
    } catch (const SqliteError &error) {
        qCInfo(lcDb).noquote() << QStringLiteral("ORVANE schema FAILED: ") + error.message();
    }
}

SqliteDatabase &SQLiteManager::database()
{
    if (!handleSlot() || !handleSlot()->isOpen())
        throw SqliteError("The database is not open");
    return *handleSlot();
}

bool SQLiteManager::hasDatabase()
{
    return handleSlot() && handleSlot()->isOpen();
}

quint64 SQLiteManager::databaseEpoch()
{
    return epochSlot();
}

void SQLiteManager::closeDatabase()
{
    handleSlot().reset();
}
