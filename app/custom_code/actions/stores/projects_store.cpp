/*
 * Stores projects with their facts and builds the nested JSON that describes them.
 * loadProfileProjects reads projects, facts and chats with three queries and joins them in memory
 * by project id. The changes run through runStoreWrite, which logs an exception and returns it as
 * a failure; names and fact texts are trimmed first, and a blank one ends early with success.
 * Adding, rewriting or deleting a single fact also calls touchProject, whose new updated_at
 * decides the project's place in the next load.
 */
#include "projects_store.h"

#include "backend/sqlite/sqlite_manager.h"
#include "log_categories.h"
#include "store_action.h"

#include <QHash>
#include <QJsonArray>

#include <functional>

namespace {

const QString kLoadFailed = QStringLiteral("znqo86z2"); // "Couldn't load your projects. Please try again."

// Runs the statements so that all of them stand or none does. A savepoint, so that it
// also nests inside a transaction that is already open.
void allOrNothing(SqliteDatabase &db, const std::function<void()> &work)
{
    // With no transaction open, SAVEPOINT starts one and the matching RELEASE commits it; inside
    // an open one, RELEASE only merges the work into it and the outer commit decides.
    db.execute(QStringLiteral("SAVEPOINT all_or_nothing;"));
    try {
        work();
    } catch (...) {
        try {
            // ROLLBACK TO undoes the statements but keeps the savepoint, so the RELEASE after it
            // is needed to end it; without that, later writes would land in a transaction still
            // open.
            db.execute(QStringLiteral("ROLLBACK TO all_or_nothing;"));
            db.execute(QStringLiteral("RELEASE all_or_nothing;"));
        } catch (const SqliteError &) {
            // A severe error (disk full, I/O) may have rolled everything back already.
        }
        // Passes on the original error, not one from the rollback, so that runStoreWrite logs the
        // real cause.
        throw;
    }
    db.execute(QStringLiteral("RELEASE all_or_nothing;"));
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
    // Trimmed before the test, so a title of spaces alone also becomes "Untitled chat".
    const QString title = textOrEmpty(row.value(QStringLiteral("title"))).trimmed();
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Untitled chat") : title}};
}

} // namespace

QCoro::Task<ActionValue<QList<ProjectSummary>>> loadProfileProjects()
{
    QList<ProjectSummary> projects;
    try {
        SqliteDatabase &db = SQLiteManager::database();
        const QList<SqlRow> projectRows =
            db.query(QStringLiteral("SELECT id, name, updated_at FROM projects ORDER BY updated_at DESC;"));
        const QList<SqlRow> factRows = db.query(QStringLiteral(
            "SELECT id, project_id, fact_text, edited_by_user FROM project_facts ORDER BY updated_at DESC;"));
        // Declared outside the inner try, so a failed chats query leaves it empty and the projects
        // still load, with a chatCount of 0.
        QList<SqlRow> chatRows;
        try {
            chatRows = db.query(QStringLiteral("SELECT id, title, project_id FROM chats WHERE project_id IS NOT NULL "
                                               "ORDER BY COALESCE(updated_at, created_at) DESC;"));
        } catch (const std::exception &error) {
            qCWarning(lcDb).noquote() << QStringLiteral("loadProfileProjects: chats query failed: ")
                    + QString::fromUtf8(error.what());
        }

        // Appending keeps the order of the query within each project: rows for projects 7, 3, 7
        // give 7 its first and third row, newest first.
        QHash<qint64, QJsonArray> factsByProject;
        for (const SqlRow &row : factRows)
            factsByProject[row.value(QStringLiteral("project_id")).toLongLong()].append(factEntry(row));
        QHash<qint64, QJsonArray> chatsByProject;
        for (const SqlRow &row : chatRows)
            chatsByProject[row.value(QStringLiteral("project_id")).toLongLong()].append(chatEntry(row));

        for (const SqlRow &row : projectRows) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // A project without facts gets an empty array. Facts whose project_id matches no
            // project are left out, since the loop follows projectRows.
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
        co_return ActionValue<QList<ProjectSummary>>::failure(storeFailure("loadProfileProjects", error, kLoadFailed));
    }
    co_return ActionValue<QList<ProjectSummary>>::success(projects);
}

QCoro::Task<ActionResult> createProject(QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return ActionResult::success();
    co_return runStoreWrite("createProject", kStoreSaveFailed, [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("INSERT INTO projects (name) VALUES (?);"), {trimmed});
    });
}

QCoro::Task<ActionResult> renameProject(qint64 projectId, QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return ActionResult::success();
    co_return runStoreWrite("renameProject", kStoreSaveFailed, [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("UPDATE projects SET name = ? WHERE id = ?;"), {trimmed, projectId});
    });
}

QCoro::Task<ActionResult> deleteProject(qint64 projectId)
{
    co_return runStoreWrite("deleteProject", kStoreSaveFailed, [&](SqliteDatabase &db) {
        // Facts and chats let go of the project before its row is deleted, so no step leaves them
        // pointing at a missing one. If the last delete fails, the facts come back and the chats
        // keep their project.
        allOrNothing(db, [&] {
            db.execute(QStringLiteral("DELETE FROM project_facts WHERE project_id = ?;"), {projectId});
            db.execute(QStringLiteral("UPDATE chats SET project_id = NULL WHERE project_id = ?;"), {projectId});
            db.execute(QStringLiteral("DELETE FROM projects WHERE id = ?;"), {projectId});
        });
    });
}

QCoro::Task<ActionResult> saveProjectFact(qint64 factId, qint64 projectId, QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return ActionResult::success();
    co_return runStoreWrite("saveProjectFact", kStoreSaveFailed, [&](SqliteDatabase &db) {
        // A factId of 0 or -1 inserts a new fact, 5 rewrites fact 5. The rewrite finds the fact by
        // factId alone; projectId then only picks the project to touch.
        if (factId < 1)
            db.execute(QStringLiteral(
                           "INSERT INTO project_facts (project_id, fact_text, edited_by_user) VALUES (?, ?, 1);"),
                       {projectId, trimmed});
        else
            db.execute(QStringLiteral("UPDATE project_facts SET fact_text = ?, edited_by_user = 1, "
                                      "updated_at = CURRENT_TIMESTAMP WHERE id = ?;"),
                       {trimmed, factId});
        // Reached only when the statement above did not throw, so a refused fact does not make the
        // project look changed.
        touchProject(db, projectId);
    });
}

QCoro::Task<ActionResult> deleteProjectFact(qint64 factId, qint64 projectId)
{
    co_return runStoreWrite("deleteProjectFact", kStoreSaveFailed, [&](SqliteDatabase &db) {
        db.execute(QStringLiteral("DELETE FROM project_facts WHERE id = ?;"), {factId});
        touchProject(db, projectId);
    });
}

QCoro::Task<ActionResult> clearProjectFacts(qint64 projectId)
{
    co_return runStoreWrite("clearProjectFacts", kStoreSaveFailed, [&](SqliteDatabase &db) {
        // A single DELETE removes either all of them or none, so it needs no allOrNothing.
        db.execute(QStringLiteral("DELETE FROM project_facts WHERE project_id = ?;"), {projectId});
    });
}
