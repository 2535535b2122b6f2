#include "projects_store.h"

#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"

#include <QHash>
#include <QJsonArray>

#include <functional>

namespace {

// Runs one store action's statements; an error ends the action with its console line.
void runLogged(const char *action, const std::function<void(SqliteDatabase &)> &work)
{
    try {
        work(SQLiteManager::database());
    } catch (const std::exception &error) {
        qCInfo(lcDb).noquote() << QString::fromLatin1(action) + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
    }
}

void touchProject(SqliteDatabase &db, qint64 projectId)
{
    db.execute(QStringLiteral("UPDATE projects SET updated_at = CURRENT_TIMESTAMP WHERE id = ?;"), {projectId});
}

QString textOrEmpty(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QJsonObject factEntry(const SqlRow &row)
{
    const QVariant edited = row.value(QStringLiteral("edited_by_user"));
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("text"), textOrEmpty(row.value(QStringLiteral("fact_text")))},
            {QStringLiteral("editedByUser"), edited.isNull() ? 0 : edited.toLongLong()}};
}

QJsonObject chatEntry(const SqlRow &row)
{
    const QString title = textOrEmpty(row.value(QStringLiteral("title"))).trimmed();
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Untitled chat") : title}};
}

} // namespace

QCoro::Task<QList<ProjectSummary>> loadProfileProjects()
{
    QList<ProjectSummary> projects;
    try {
        SqliteDatabase &db = SQLiteManager::database();
        const QList<SqlRow> projectRows =
            db.query(QStringLiteral("SELECT id, name, updated_at FROM projects ORDER BY updated_at DESC;"));
        const QList<SqlRow> factRows = db.query(QStringLiteral(
            "SELECT id, project_id, fact_text, edited_by_user FROM project_facts ORDER BY updated_at DESC;"));
        QList<SqlRow> chatRows;
        try {
            chatRows = db.query(QStringLiteral("SELECT id, title, project_id FROM chats WHERE project_id IS NOT NULL "
                                               "ORDER BY COALESCE(updated_at, created_at) DESC;"));
        } catch (const std::exception &error) {
            qCInfo(lcDb).noquote() << QStringLiteral("loadProfileProjects: chats query failed: ") + QString::fromUtf8(error.what());
        }

        QHash<qint64, QJsonArray> factsByProject;
        for (const SqlRow &row : factRows)
            factsByProject[row.value(QStringLiteral("project_id")).toLongLong()].append(factEntry(row));
        QHash<qint64, QJsonArray> chatsByProject;
        for (const SqlRow &row : chatRows)
            chatsByProject[row.value(QStringLiteral("project_id")).toLongLong()].append(chatEntry(row));

        for (const SqlRow &row : projectRows) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            const QJsonArray facts = factsByProject.value(id);
            const QJsonArray chats = chatsByProject.value(id);
            projects.append(ProjectSummary{{QStringLiteral("id"), id},
                                           {QStringLiteral("name"), textOrEmpty(row.value(QStringLiteral("name")))},
                                           {QStringLiteral("factCount"), facts.size()},
                                           {QStringLiteral("facts"), facts},
                                           {QStringLiteral("chats"), chats},
                                           {QStringLiteral("chatCount"), chats.size()}});
        }
    } catch (const std::exception &error) {
        qCInfo(lcDb).noquote() << QStringLiteral("loadProfileProjects failed: ") + QString::fromUtf8(error.what());
        projects.clear();
    }
    co_return projects;
}

QCoro::Task<void> createProject(QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return;
    runLogged("createProject", [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("INSERT INTO projects (name) VALUES (?);"), {trimmed});
    });
}

QCoro::Task<void> renameProject(qint64 projectId, QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return;
    runLogged("renameProject", [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("UPDATE projects SET name = ? WHERE id = ?;"), {trimmed, projectId});
    });
}

QCoro::Task<void> deleteProject(qint64 projectId)
{
    runLogged("deleteProject", [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("DELETE FROM project_facts WHERE project_id = ?;"), {projectId});
        db.execute(QStringLiteral("UPDATE chats SET project_id = NULL WHERE project_id = ?;"), {projectId});
        db.execute(QStringLiteral("DELETE FROM projects WHERE id = ?;"), {projectId});
    });
    co_return;
}

QCoro::Task<void> saveProjectFact(qint64 factId, qint64 projectId, QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    runLogged("saveProjectFact", [&](SqliteDatabase &db) {
        if (factId < 1)
            db.execute(QStringLiteral(
                           "INSERT INTO project_facts (project_id, fact_text, edited_by_user) VALUES (?, ?, 1);"),
                       {projectId, trimmed});
        else
            db.execute(QStringLiteral("UPDATE project_facts SET fact_text = ?, edited_by_user = 1, "
                                      "updated_at = CURRENT_TIMESTAMP WHERE id = ?;"),
                       {trimmed, factId});
        touchProject(db, projectId);
    });
}

QCoro::Task<void> deleteProjectFact(qint64 factId, qint64 projectId)
{
    runLogged("deleteProjectFact", [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("DELETE FROM project_facts WHERE id = ?;"), {factId});
        touchProject(db, projectId);
    });
    co_return;
}

QCoro::Task<void> clearProjectFacts(qint64 projectId)
{
    runLogged("clearProjectFacts", [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("DELETE FROM project_facts WHERE project_id = ?;"), {projectId});
    });
    co_return;
}

QCoro::Task<void> setChatProject(qint64 chatId, qint64 projectId)
{
    if (projectId <= 0)
        co_return;
    runLogged("setChatProject", [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("UPDATE chats SET project_id = ? WHERE id = ?;"), {projectId, chatId});
        touchProject(db, projectId);
    });
}
