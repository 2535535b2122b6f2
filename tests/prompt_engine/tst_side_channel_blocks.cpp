/*
 * Checks the side channel of an answer: blocks for facts and a chat title are cut out of the text,
 * fact lines are parsed into commands, texts are cleaned, and the results are applied to the
 * database. The first half tests these steps as plain functions on strings; the second half runs
 * applyFactEdits() and applyChatTitle() against SQLite tables and reads the rows back. init()
 * opens a database with two projects for each test, and cleanup() closes it before the environment
 * goes.
 */
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/side_channel_blocks.h"
#include "test_environment.h"

#include <QTest>

using namespace PromptEngine;

// Lets the enum be used as a test data column. The macro specializes a global template, so it has
// to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(FactCommand::Kind)

namespace {

// Asked for anew on each call, because the database is closed and opened again between tests and a
// kept reference could outlive it.
SqliteDatabase &db()
{
    return SQLiteManager::database();
}

// Ordered by id, so the result follows the order of insertion and an updated fact keeps its place.
QStringList factsOf(qint64 projectId)
{
    QStringList facts;
    for (const SqlRow &row : db().query(QStringLiteral("SELECT fact_text FROM project_facts WHERE project_id = ? "
                                                       "ORDER BY id;"),
                                        {projectId}))
        facts.append(row.value(QStringLiteral("fact_text")).toString());
    return facts;
}

// Facts count as edited by the user by default, so a write by the model shows as a change from 1
// to 0.
qint64 addFact(qint64 projectId, const QString &text, int editedByUser = 1)
{
    db().execute(QStringLiteral("INSERT INTO project_facts (project_id, fact_text, edited_by_user) VALUES (?, ?, ?);"),
                 {projectId, text, editedByUser});
    // Must be read straight after the insert, before another insert on the connection replaces it.
    return db().lastInsertRowId();
}

} // namespace

class TestSideChannelBlocks : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        SQLiteManager::initialize();
        // The old updated_at lets a test see that the project was touched. Project 2 is there to
        // show that edits don't cross over.
        db().execute(QStringLiteral("INSERT INTO projects (id, name, updated_at) VALUES (1, 'P1', '2000-01-01 00:00:00');"));
        db().execute(QStringLiteral("INSERT INTO projects (id, name) VALUES (2, 'P2');"));
    }
    void cleanup()
    {
        SQLiteManager::closeDatabase();
        m_env.reset();
    }

    void extraction_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("factLines");
        QTest::addColumn<QString>("title");
        // Blanks are trimmed at the end alone; the indent at the start is kept.
        QTest::newRow("no blocks, trailing blanks trimmed")
            << "  Answer\n\n  \n" << "  Answer" << QStringList{} << QString();
        // Tags match in any case, each fact line is trimmed and the blank line between the two
        // commands is dropped.
        QTest::newRow("both blocks, tags in capitals")
            << "Answer.\n<ORVANE_FACTS>\n ADD: a \n\n DELETE #3\n</Orvane_Facts>\n<orvane_title> My Title </ORVANE_TITLE>\n"
            << "Answer." << QStringList{"ADD: a", "DELETE #3"} << "My Title";
        // Without a closing tag the block runs to the end, so the title tags become a fact line
        // and no title is found.
        QTest::newRow("unclosed facts block swallows the title")
            << "Answer\n<orvane_facts>\nADD: x\n<orvane_title>T</orvane_title>"
            << "Answer" << QStringList{"ADD: x", "<orvane_title>T</orvane_title>"} << QString();
        QTest::newRow("unclosed title runs to the end")
            << "Answer <orvane_title> Open title\n" << "Answer" << QStringList{} << "Open title";
        // Cutting out all four blocks leaves A, B and C, joined with nothing between them.
        QTest::newRow("two of each: all lines, first title, all removed")
            << "A<orvane_facts>ADD: 1</orvane_facts>B<orvane_facts>ADD: 2</orvane_facts>"
               "<orvane_title>First</orvane_title>C<orvane_title>Second</orvane_title>"
            << "ABC" << QStringList{"ADD: 1", "ADD: 2"} << "First";
        QTest::newRow("nothing but blocks")
            << "<orvane_facts>\nADD: x\n</orvane_facts>\n<orvane_title>T</orvane_title>\n" << QString()
            << QStringList{"ADD: x"} << "T";
    }
    void extraction()
    {
        QFETCH(QString, answer);
        const OrvaneBlocks blocks = extractOrvaneBlocks(answer);
        // QTEST compares the value with the named column of the current row.
        QTEST(blocks.text, "text");
        QTEST(blocks.factLines, "factLines");
        QTEST(blocks.title, "title");
    }

    void commands_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<FactCommand::Kind>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        // Rows that yield None expect id 0 and an empty text too, so a failed parse leaves no
        // partial values behind.
        QTest::newRow("add") << "ADD: Uses Qt 6" << FactCommand::Add << qint64(0) << "Uses Qt 6";
        QTest::newRow("add, list dash, small letters, no blank") << "- add:Uses Qt" << FactCommand::Add << qint64(0) << "Uses Qt";
        QTest::newRow("add, star, blanks around colon") << "*  Add  :   x y" << FactCommand::Add << qint64(0) << "x y";
        QTest::newRow("add without colon") << "ADD Uses Qt" << FactCommand::None << qint64(0) << QString();
        // The keyword must be followed by the colon, blanks aside; a longer word that starts with
        // ADD is no command.
        QTest::newRow("longer keyword") << "ADDRESS: Main St" << FactCommand::None << qint64(0) << QString();
        QTest::newRow("update with #") << "UPDATE #5: New" << FactCommand::Update << qint64(5) << "New";
        QTest::newRow("update without #") << "update 5:New" << FactCommand::Update << qint64(5) << "New";
        QTest::newRow("update, blanks around # and colon") << "- UPDATE # 5 : New" << FactCommand::Update << qint64(5) << "New";
        QTest::newRow("update without text") << "UPDATE #5:" << FactCommand::None << qint64(0) << QString();
        // The number exceeds the qint64 range. The line is still read as an update, but with id 0
        // in place of a wrapped or cut number.
        QTest::newRow("update, id too large") << "UPDATE #99999999999999999999: x" << FactCommand::Update << qint64(0) << "x";
        QTest::newRow("delete") << "DELETE #7" << FactCommand::Delete << qint64(7) << QString();
        QTest::newRow("delete, small letters, trailing blank") << "* delete 7 " << FactCommand::Delete << qint64(7) << QString();
        // The whole line has to fit the pattern, so words after the id make a deletion void.
        QTest::newRow("delete with more words") << "DELETE #7 please" << FactCommand::None << qint64(0) << QString();
        QTest::newRow("delete with colon reads as nothing") << "DELETE #7: old" << FactCommand::None << qint64(0) << QString();
    }
    void commands()
    {
        QFETCH(QString, line);
        const FactCommand command = parseFactCommand(line);
        QTEST(command.kind, "kind");
        QTEST(command.id, "id");
        QTEST(command.text, "text");
    }

    void factTextCleaning()
    {
        QCOMPARE(cleanFactText(QStringLiteral("  a \t b\n\nc  ")), QStringLiteral("a b c"));
        // Texts are cut to 300 characters.
        QCOMPARE(cleanFactText(QString(500, QLatin1Char('x'))), QString(300, QLatin1Char('x')));
        // The cut at 300 would end on the blank, which is trimmed as well, leaving 299.
        QCOMPARE(cleanFactText(QString(299, QLatin1Char('x')) + QStringLiteral(" yyy")), QString(299, QLatin1Char('x')));
        // A cut never splits a character outside the basic plane.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The emoji takes two UTF-16 units, at indexes 299 and 300. A cut at 300 would keep just
        // the first, so that half is dropped too.
        QCOMPARE(cleanFactText(QString(299, QLatin1Char('x')) + emoji + QStringLiteral("z")), QString(299, QLatin1Char('x')));
    }

    void titleCleaning_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quotes and full stop") << "\"Trip to Oman.\"" << "Trip to Oman";
        // Quotes, stars, hashes and full stops go from the ends; the apostrophe inside the title
        // stays.
        QTest::newRow("curly quotes, stars, hash")
            << QStringLiteral("# **\u201CBudget\u2019s plan\u201D**...") << QStringLiteral("Budget\u2019s plan");
        QTest::newRow("line breaks") << "Line one\r\n\r\nline two" << "Line one line two";
        // Nothing but strippable characters gives an empty title, which applyChatTitle() takes as
        // no proposal.
        QTest::newRow("nothing left") << " \"'*. " << QString();
        // 55 + 2 + 13 = 70 characters: the first 60 are kept and the ellipsis comes on top, making
        // 61. Unlike in facts, a double blank inside stays.
        QTest::newRow("70 characters")
            << QString(55, QLatin1Char('a')) + QStringLiteral("  bbbbbbbbbbbbb")
            << QString(55, QLatin1Char('a')) + QStringLiteral("  bbb") + QChar(0x2026);
        QTest::newRow("60 characters stay whole") << QString(60, QLatin1Char('t')) << QString(60, QLatin1Char('t'));
        // The first 60 characters end in a blank, which is trimmed before the ellipsis is added:
        // 59 + 1.
        QTest::newRow("cut before a blank is trimmed")
            << QString(59, QLatin1Char('a')) + QStringLiteral(" bcdef") << QString(59, QLatin1Char('a')) + QChar(0x2026);
    }
    void titleCleaning()
    {
        QFETCH(QString, proposed);
        QTEST(cleanChatTitle(proposed), "expected");
    }

    void factEditsKeepToTheListedIdsAndTheProject()
    {
        const qint64 gone = addFact(1, QStringLiteral("Old fact"));
        const qint64 changed = addFact(1, QStringLiteral("Deadline is May"));
        const qint64 unlisted = addFact(1, QStringLiteral("Unlisted fact"));
        const qint64 otherProject = addFact(2, QStringLiteral("Other project fact"));
        // The fact of project 2 is listed on purpose, so that its deletion can be stopped by
        // nothing but the project check. The unlisted fact tests the opposite case: right project,
        // id not allowed.
        const QSet<qint64> editable{gone, changed, otherProject};
        const QStringList lines{
            QStringLiteral("DELETE #%1").arg(gone),
            QStringLiteral("UPDATE #%1:  Deadline   is June ").arg(changed),
            QStringLiteral("UPDATE #%1: hijacked").arg(unlisted),
            QStringLiteral("DELETE #%1").arg(unlisted),
            QStringLiteral("DELETE #%1").arg(otherProject),
            QStringLiteral("ADD: unlisted FACT"),
            QStringLiteral("ADD: Uses SQLite"),
            QStringLiteral("not a command"),
        };
        applyFactEdits(editable, lines, 1);

        // The added "unlisted FACT" is missing because it equals an existing fact apart from case.
        // The update went through the same cleaning as a new fact, so its runs of blanks are gone.
        QCOMPARE(factsOf(1), (QStringList{QStringLiteral("Deadline is June"), QStringLiteral("Unlisted fact"),
                                          QStringLiteral("Uses SQLite")}));
        QCOMPARE(factsOf(2), QStringList{QStringLiteral("Other project fact")});
        const auto rows = db().query(QStringLiteral("SELECT edited_by_user FROM project_facts WHERE project_id = 1 "
                                                    "ORDER BY id;"));
        QCOMPARE(rows.at(0).value(QStringLiteral("edited_by_user")).toInt(), 0); // written by the model
        // Still 1: the refused update did not touch the row's flag either.
        QCOMPARE(rows.at(1).value(QStringLiteral("edited_by_user")).toInt(), 1);
        QCOMPARE(rows.at(2).value(QStringLiteral("edited_by_user")).toInt(), 0);
        const auto project = db().query(QStringLiteral("SELECT updated_at FROM projects WHERE id = 1;"));
        QVERIFY(project.at(0).value(QStringLiteral("updated_at")).toString() != QLatin1String("2000-01-01 00:00:00"));
    }

    void atMostTwelveChangesAndIgnoredLinesDoNotCount()
    {
        addFact(1, QStringLiteral("Existing"));
        // Four of these five lines change nothing: a duplicate of a stored fact, noise, an id not
        // listed, and a duplicate of the fact added one line before. The last shows that the
        // duplicate check sees additions made in the same call.
        QStringList lines{QStringLiteral("ADD: existing"), QStringLiteral("noise"), QStringLiteral("DELETE #999"),
                          QStringLiteral("ADD: Fact 1"), QStringLiteral("ADD: fact 1")};
        for (int i = 2; i <= 20; ++i)
            lines.append(QStringLiteral("ADD: Fact %1").arg(i));
        // The empty set bars updates and deletions but not additions. Fact 1 to Fact 12 use up the
        // limit, and Fact 13 to Fact 20 are dropped.
        applyFactEdits({}, lines, 1);
        QStringList expected{QStringLiteral("Existing")};
        for (int i = 1; i <= 12; ++i)
            expected.append(QStringLiteral("Fact %1").arg(i));
        QCOMPARE(factsOf(1), expected);
    }

    void noProjectOrNoDatabaseWritesNothing()
    {
        // Project id 0 stands for no project.
        applyFactEdits({}, {QStringLiteral("ADD: x")}, 0);
        QCOMPARE(db().query(QStringLiteral("SELECT COUNT(*) AS n FROM project_facts;")).at(0).value("n").toInt(), 0);
        // From here on db() must not be used in this test. cleanup() will close the database a
        // second time.
        SQLiteManager::closeDatabase();
        applyFactEdits({}, {QStringLiteral("ADD: x")}, 1); // logged, not thrown
        applyChatTitle(1, QStringLiteral("F"), QStringLiteral("T"));
    }

    void titleReplacesOnlyTheFallbackTitle()
    {
        db().execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (1, 'Plan the trip…');"));
        db().execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (2, 'Named by the user');"));
        // The stored title equals the fallback passed in, so it is replaced, by the cleaned form
        // of the proposal.
        applyChatTitle(1, QStringLiteral("Plan the trip…"), QStringLiteral("\"Oman Trip Planning.\""));
        // The stored title differs from the fallback, which marks it as chosen by someone, so it
        // stays.
        applyChatTitle(2, QStringLiteral("Plan the trip…"), QStringLiteral("Other"));
        // The fallback matches the title as it now stands, so the empty result of the cleaning is
        // what must prevent the write.
        applyChatTitle(1, QStringLiteral("Oman Trip Planning"), QStringLiteral(" \"\" "));
        const auto rows = db().query(QStringLiteral("SELECT title FROM chats ORDER BY id;"));
        QCOMPARE(rows.at(0).value(QStringLiteral("title")).toString(), QStringLiteral("Oman Trip Planning"));
        QCOMPARE(rows.at(1).value(QStringLiteral("title")).toString(), QStringLiteral("Named by the user"));
    }
};

QTEST_GUILESS_MAIN(TestSideChannelBlocks)
#include "tst_side_channel_blocks.moc"
