/*
 * Tests projects with their facts and chats, mostly by writing through the store and then reading
 * the whole list back with load(). The list is ordered by each project's updated_at, so many
 * checks look at which project comes first to learn whether a write touched that time. Raw SQL
 * sets up rows with fixed times in early 2024, which any write stamped with the current time
 * overtakes. The last two tests make the database refuse work and check what is kept, returned and
 * logged.
 */
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/stores/chats_store.h"
#include "custom_code/actions/stores/projects_store.h"
#include "custom_code/actions/stores/store_action.h"
#include "database_test_support.h"
#include "log_capture.h"
#include "log_categories.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Asks for the database at each call, so no test keeps a reference across closeDatabase().
SqliteDatabase &db()
{
    return SQLiteManager::database();
}

// CURRENT_TIMESTAMP counts whole seconds, so ordering tests set their times.
void setProjectTime(qint64 id, const QString &at)
{
    db().execute(QStringLiteral("UPDATE projects SET updated_at = ? WHERE id = ?"), {at, id});
}

// The row id belongs to the connection's latest insert, so it has to be read before anything else
// is inserted.
qint64 addProject(const QString &name, const QString &at)
{
    db().execute(QStringLiteral("INSERT INTO projects (name, updated_at) VALUES (?, ?)"), {name, at});
    return db().lastInsertRowId();
}

// QVariant() as projectId makes a chat without a project, and as updatedAt it stores NULL. Mind
// the order: the project comes before the time here but last in the SQL, and both are QVariant, so
// the compiler would not notice a swap.
void addChat(qint64 id, const QVariant &title, const QVariant &projectId, const QVariant &updatedAt,
             const QString &createdAt = QStringLiteral("2024-01-01 00:00:00"))
{
    db().execute(QStringLiteral("INSERT INTO chats (id, title, created_at, updated_at, is_starred, project_id) "
                                "VALUES (?, ?, ?, ?, 0, ?)"),
                 {id, title, createdAt, updatedAt, projectId});
}

// Ends the whole program if the load fails, because QVERIFY returns without a value and cannot
// stand in a function that returns one. A test that expects the failure calls
// loadProfileProjects() itself.
QList<ProjectSummary> load()
{
    const ActionValue<QList<ProjectSummary>> projects = awaitTask(loadProfileProjects());
    if (!projects)
        qFatal("loadProfileProjects failed: %s", qPrintable(projects.textKey()));
    return projects.value();
}

// Keeps the order of the list, so one comparison checks both which projects there are and how they
// are sorted.
QStringList names(const QList<ProjectSummary> &projects)
{
    QStringList out;
    for (const ProjectSummary &project : projects)
        out.append(project.value(QStringLiteral("name")).toString());
    return out;
}

} // namespace

class TestProjectsStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
    }

    void cleanup()
    {
        m_db.reset();
    }

    void summaryHoldsFactsAndChatsNewestFirst()
    {
        QVERIFY(load().isEmpty());
        // Added first but with the older time, so the expected order, Full before Empty, cannot
        // come from the ids.
        const qint64 empty = addProject(QStringLiteral("Empty"), QStringLiteral("2024-01-01 00:00:00"));
        const qint64 full = addProject(QStringLiteral("Full"), QStringLiteral("2024-02-01 00:00:00"));
        // The newer fact is inserted second and must come out first. The orphan belongs to project
        // 99, which does not exist, so it must not raise the factCount of 2.
        db().execute(QStringLiteral("INSERT INTO project_facts (project_id, fact_text, edited_by_user, updated_at) "
                                    "VALUES (?, 'old fact', 0, '2024-01-01 00:00:00'), (?, 'new fact', 1, "
                                    "'2024-03-01 00:00:00'), (99, 'orphan', 0, '2024-03-01 00:00:00')"),
                     {full, full});
        // The times that count are January 5 for chat 1, January 6 for chat 2 and January 4 for
        // chat 3, which gives the order 2, 1, 3. Chat 4 has the latest time of all but no project,
        // so it is in no list and chatCount is 3.
        addChat(1, QStringLiteral("  spaced  "), full, QStringLiteral("2024-01-05 00:00:00"));
        addChat(2, QVariant(), full, QVariant(), QStringLiteral("2024-01-06 00:00:00")); // falls back to created_at
        addChat(3, QStringLiteral("   "), full, QStringLiteral("2024-01-04 00:00:00"));
        addChat(4, QStringLiteral("loose"), QVariant(), QStringLiteral("2024-01-09 00:00:00"));

        const QList<ProjectSummary> projects = load();
        QCOMPARE(names(projects), (QStringList{QStringLiteral("Full"), QStringLiteral("Empty")}));
        const ProjectSummary first = projects.first();
        QCOMPARE(first.value(QStringLiteral("id")).toInteger(), full);
        QCOMPARE(first.value(QStringLiteral("factCount")).toInt(), 2);
        const QJsonArray facts = first.value(QStringLiteral("facts")).toArray();
        QCOMPARE(facts.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("new fact"));
        QCOMPARE(facts.at(0).toObject().value(QStringLiteral("editedByUser")).toInt(), 1);
        QCOMPARE(facts.at(1).toObject().value(QStringLiteral("editedByUser")).toInt(), 0);
        QCOMPARE(first.value(QStringLiteral("chatCount")).toInt(), 3);
        const QJsonArray chats = first.value(QStringLiteral("chats")).toArray();
        QStringList titles;
        for (const QJsonValue &chat : chats)
            titles.append(chat.toObject().value(QStringLiteral("title")).toString());
        // A NULL title and a blank one both become "Untitled chat", and "  spaced  " is trimmed.
        QCOMPARE(titles, (QStringList{QStringLiteral("Untitled chat"), QStringLiteral("spaced"),
                                      QStringLiteral("Untitled chat")}));
        // Two of the titles are equal, so only the id tells that chat 2 is the first.
        QCOMPARE(chats.at(0).toObject().value(QStringLiteral("id")).toInt(), 2);

        const ProjectSummary second = projects.at(1);
        QCOMPARE(second.value(QStringLiteral("id")).toInteger(), empty);
        QCOMPARE(second.value(QStringLiteral("factCount")).toInt(), 0);
        QCOMPARE(second.value(QStringLiteral("chatCount")).toInt(), 0);
        QVERIFY(second.value(QStringLiteral("facts")).toArray().isEmpty());
    }

    // Each blank call is followed by a read, and a call with real text shows that the same
    // function does write, trimmed.
    void blankNamesAndTextsChangeNothing()
    {
        awaitTask(createProject(QStringLiteral("  \t ")));
        QVERIFY(load().isEmpty());
        awaitTask(createProject(QStringLiteral("  Alpha  ")));
        const qint64 id = load().first().value(QStringLiteral("id")).toInteger();
        QCOMPARE(names(load()), QStringList{QStringLiteral("Alpha")});
        awaitTask(renameProject(id, QStringLiteral("   ")));
        // A fact id of 0 adds a fact; any other id used in these tests rewrites that fact.
        awaitTask(saveProjectFact(0, id, QStringLiteral("  ")));
        QCOMPARE(names(load()), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(load().first().value(QStringLiteral("factCount")).toInt(), 0);

        awaitTask(saveProjectFact(0, id, QStringLiteral(" fact ")));
        const qint64 factId = queryScalar(QStringLiteral("SELECT id FROM project_facts")).toLongLong();
        // A blank text does not delete or empty an existing fact: the old text stays.
        awaitTask(saveProjectFact(factId, id, QStringLiteral("   ")));
        QCOMPARE(queryScalar(QStringLiteral("SELECT fact_text FROM project_facts")).toString(), QStringLiteral("fact"));
    }

    // Before each write whose effect on the order is checked, the project has to stand below
    // "Newer", which is dated February 1. Otherwise it could be on top because of an earlier step,
    // and the check would prove nothing.
    void renameKeepsPlaceWhileFactWritesMoveToTop()
    {
        const qint64 older = addProject(QStringLiteral("Older"), QStringLiteral("2024-01-01 00:00:00"));
        addProject(QStringLiteral("Newer"), QStringLiteral("2024-02-01 00:00:00"));
        // Had the rename set updated_at to the current time, "Renamed" would now come before
        // "Newer".
        awaitTask(renameProject(older, QStringLiteral(" Renamed ")));
        QCOMPARE(names(load()), (QStringList{QStringLiteral("Newer"), QStringLiteral("Renamed")}));

        // A model's fact, rewritten by the user, becomes the user's.
        db().execute(QStringLiteral("INSERT INTO project_facts (project_id, fact_text, edited_by_user) VALUES (?, 'm', 0)"),
                     {older});
        const qint64 factId = db().lastInsertRowId();
        setProjectTime(older, QStringLiteral("2024-01-01 00:00:00"));
        // Rewrites the text, sets editedByUser from 0 to 1 and moves the project up, all in one
        // call.
        awaitTask(saveProjectFact(factId, older, QStringLiteral("mine")));
        QCOMPARE(names(load()), (QStringList{QStringLiteral("Renamed"), QStringLiteral("Newer")}));
        const QJsonObject fact = load().first().value(QStringLiteral("facts")).toArray().first().toObject();
        QCOMPARE(fact.value(QStringLiteral("text")).toString(), QStringLiteral("mine"));
        QCOMPARE(fact.value(QStringLiteral("editedByUser")).toInt(), 1);

        // The rewrite has just moved the project to the top. Back in January, it can get there
        // again only through the delete.
        setProjectTime(older, QStringLiteral("2024-01-01 00:00:00"));
        awaitTask(deleteProjectFact(factId, older));
        QCOMPARE(names(load()).first(), QStringLiteral("Renamed"));

        // Clearing all facts leaves the order alone.
        awaitTask(saveProjectFact(0, older, QStringLiteral("again")));
        // Adding "again" moved the project up as well, so it is put back before the clearing,
        // which must leave it there.
        setProjectTime(older, QStringLiteral("2024-01-01 00:00:00"));
        awaitTask(clearProjectFacts(older));
        QCOMPARE(names(load()), (QStringList{QStringLiteral("Newer"), QStringLiteral("Renamed")}));
        QCOMPARE(load().last().value(QStringLiteral("factCount")).toInt(), 0);
    }

    void chatsAttachAndOutliveTheirProject()
    {
        const qint64 project = addProject(QStringLiteral("P"), QStringLiteral("2024-01-01 00:00:00"));
        addProject(QStringLiteral("Q"), QStringLiteral("2024-02-01 00:00:00"));
        addChat(7, QStringLiteral("chat"), QVariant(), QStringLiteral("2024-01-01 00:00:00"));
        // Project 0 means none and is stored as NULL, not as the number 0.
        awaitTask(setChatProject(7, 0));
        QVERIFY(queryScalar(QStringLiteral("SELECT project_id FROM chats WHERE id = 7")).isNull());
        // Attaching a chat counts as a change of the project: P, dated January, passes Q, dated
        // February.
        awaitTask(setChatProject(7, project));
        QCOMPARE(names(load()).first(), QStringLiteral("P"));
        QCOMPARE(load().first().value(QStringLiteral("chatCount")).toInt(), 1);

        awaitTask(saveProjectFact(0, project, QStringLiteral("f")));
        // Takes the project and its facts away but keeps the chat, which is left with no project.
        awaitTask(deleteProject(project));
        QCOMPARE(names(load()), QStringList{QStringLiteral("Q")});
        QCOMPARE(queryScalar(QStringLiteral("SELECT COUNT(*) FROM chats WHERE id = 7")).toInt(), 1);
        QVERIFY(queryScalar(QStringLiteral("SELECT project_id FROM chats WHERE id = 7")).isNull());
        QCOMPARE(queryScalar(QStringLiteral("SELECT COUNT(*) FROM project_facts")).toInt(), 0);
    }

    // A project half deleted would keep chats that point nowhere or lose its facts while
    // it is still listed.
    void deleteProjectIsAllOrNothing()
    {
        const qint64 project = addProject(QStringLiteral("P"), QStringLiteral("2024-01-01 00:00:00"));
        addChat(7, QStringLiteral("chat"), project, QStringLiteral("2024-01-01 00:00:00"));
        QVERIFY(awaitTask(saveProjectFact(0, project, QStringLiteral("f"))));
        // Makes only the DELETE on projects fail. In SQLite, RAISE(ABORT) undoes that one
        // statement and leaves earlier changes of an open transaction in place, so the facts and
        // the chat's link survive only if the store rolls back.
        db().execute(QStringLiteral("CREATE TRIGGER keep_projects BEFORE DELETE ON projects "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        LogCapture log(lcDb());

        const ActionResult deleted = awaitTask(deleteProject(project));

        QVERIFY(!deleted);
        QCOMPARE(deleted.textKey(), kStoreSaveFailed);
        QVERIFY(log.lines().last().startsWith(QStringLiteral("deleteProject failed: ")));
        QCOMPARE(load().first().value(QStringLiteral("factCount")).toInt(), 1);
        QCOMPARE(load().first().value(QStringLiteral("chatCount")).toInt(), 1);
        // A transaction left open would make the next BEGIN on this connection fail.
        QVERIFY(!SQLiteManager::database().inTransaction());
    }

    void failuresAreReported()
    {
        // Breaks only the query for chats. The projects must still be listed, with the failure in
        // the log; load() would end the program if it were returned as an error.
        db().execute(QStringLiteral("ALTER TABLE chats RENAME TO chats_gone"));
        addProject(QStringLiteral("P"), QStringLiteral("2024-01-01 00:00:00"));
        LogCapture log(lcDb());
        QCOMPARE(names(load()), QStringList{QStringLiteral("P")});
        QVERIFY(log.lines().last().startsWith(QStringLiteral("loadProfileProjects: chats query failed: ")));

        // From here on nothing can be read or stored, and the load as a whole fails. The blank
        // name at the end still succeeds, so it is turned away before the database is needed.
        SQLiteManager::closeDatabase();
        const ActionValue<QList<ProjectSummary>> projects = awaitTask(loadProfileProjects());
        QVERIFY(!projects);
        QCOMPARE(projects.textKey(), QStringLiteral("znqo86z2")); // "Couldn't load your projects. ..."
        QVERIFY(log.lines().last().startsWith(QStringLiteral("loadProfileProjects failed: ")));
        const ActionResult created = awaitTask(createProject(QStringLiteral("x")));
        QVERIFY(!created);
        QVERIFY(log.lines().last().startsWith(QStringLiteral("createProject failed: ")));
        // Nothing to store is no failure.
        QVERIFY(awaitTask(createProject(QStringLiteral("  "))));
    }
};

QTEST_GUILESS_MAIN(TestProjectsStore)
#include "tst_projects_store.moc"
