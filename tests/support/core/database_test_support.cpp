/*
 * Opens the shared database inside a test's own folders, reads single values from it and counts
 * the process's open descriptors of a file. The base class prepares the folders before the
 * constructor body opens the database, and the destructor body closes it before the base class
 * takes them away.
 */
#include "database_test_support.h"

#include "backend/sqlite/sqlite_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

const char kSchemaOkLine[] = "ORVANE schema OK: ai_responses, chats, project_facts, projects, prompts, "
                             "sqlite_sequence, user_memory | chats.project_id=true";

void expectSchemaOk(int times)
{
    for (int i = 0; i < times; ++i)
        QTest::ignoreMessage(QtInfoMsg, kSchemaOkLine);
}

TestDatabase::TestDatabase()
{
    // Qt Test must know of the line before initialize() logs it.
    expectSchemaOk();
    SQLiteManager::initialize();
}

TestDatabase::~TestDatabase()
{
    SQLiteManager::closeDatabase();
}

QVariant queryScalar(const QString &sql, const QVariantList &params)
{
    const QList<SqlRow> rows = SQLiteManager::database().query(sql, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

int openDescriptorsOf(const QString &path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return -1;
    // The links under /proc name resolved paths, so the path is made canonical before the
    // comparison.
    const QString file = QFileInfo(path).canonicalFilePath();
    int count = 0;
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += QFile::symLinkTarget(fds.filePath(fd)) == file ? 1 : 0;
    return count;
}
