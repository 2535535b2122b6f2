/*
 * Runs the chat database layer against a real SQLite database and checks what it stores, returns
 * and refuses. Tests write through the shared SQLiteManager or with direct SQL, then read back by
 * the other route, so a fault on one side is not hidden by the same fault on the other. They share
 * one piece of state, the currently open database, which is set up before each run and dropped
 * after it. A few tests close that database or switch to another user's file halfway, and the
 * steps after that point depend on it. The last tests need no stored data: they check row
 * accessors, date parsing and quote doubling.
 */
#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "database_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>

namespace {

// Fetches the singleton at each call; the tests keep no reference of their own.
SQLiteManager &manager()
{
    return SQLiteManager::instance();
}

// Asks for the open database every time instead of keeping a reference, because tests close it or
// open another file in between. Once it is closed this call throws SqliteError, as
// closedDatabaseFailsEveryOperationClearly() expects.
SqliteDatabase &db()
{
    return SQLiteManager::database();
}

// Writes the row with plain SQL so that a test can pick values createChat() takes no argument for:
// a fixed update time, a starred flag, or NULL for title or flag by passing an empty QVariant. The
// creation time is the same for every row and so cannot influence an order.
void insertChat(qint64 id, const QVariant &title, const QString &updatedAt, const QVariant &starred = 0)
{
    db().execute(QStringLiteral("INSERT INTO chats (id, title, created_at, updated_at, is_starred) "
                                "VALUES (?, ?, '2024-01-01 00:00:00', ?, ?)"),
                 {id, title, updatedAt, starred});
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, which then runs once per row. init() and cleanup() surround each of those
// runs, so no row sees what an earlier row stored.
class TestSqliteQueries : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // Runs once, before the first test. The sign in a POSIX TZ value is reversed, so -3 means
    // UTC+3. parseSqliteDateReadsUtcAsLocal() relies on this exact offset, whatever zone the
    // machine is in.
    void initTestCase()
    {
        qputenv("TZ", "XYZ-3"); // three hours ahead of UTC, no daylight saving
    }

    void init()
    {
        m_db = std::make_unique<TestDatabase>();
    }

    // Qt Test calls this after a failed test too. Resetting here also fixes the order: if init()
    // assigned over a live object, the new TestDatabase would be built before the old one was
    // destroyed.
    void cleanup()
    {
        m_db.reset();
    }

    // Each text holds something that breaks when SQL is pasted together or text is re-encoded:
    // quotes, LIKE wildcards, a backslash, right-to-left letters, emoji outside the 16-bit range,
    // and a piece of SQL.
    void textsRoundTripUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophes") << QStringLiteral("It's Bob's 'quoted' '' \"text\"");
        QTest::newRow("percent and underscore") << QStringLiteral("100% of _all_ rows \\ done");
        QTest::newRow("arabic") << QStringLiteral("ما هو الطقس اليوم؟ 'نعم'");
        QTest::newRow("emoji") << QStringLiteral("🙂 👩🏽‍💻 🇸🇦 done");
        QTest::newRow("statement text") << QStringLiteral("x'); DROP TABLE chats; --");
        QTest::newRow("empty") << QString();
    }

    // Sends one text through every write path (prompt, media path, model name, answer, chat title)
    // and expects it back unchanged.
    void textsRoundTripUnchanged()
    {
        QFETCH(QString, text);
        const QString model = QStringLiteral("o'vendor/model's-") + text;
        const QString media = text + QStringLiteral("/a.png");
        manager().createChat(1);
        const qint64 promptId = manager().savePrompt(1, media, text);
        // The answer row has to exist first: updateAiResponse() below finds it by prompt id and
        // model name. It is saved as "safe" and updated to "unsafe", so the later check proves
        // that the update wrote the privacy status as well.
        performSaveAiResponse(db(), 1, model, QStringLiteral("safe"), promptId);
        manager().updateAiResponse(media, model, QStringLiteral("unsafe"), promptId, text,
                                   QStringLiteral("image"), QStringLiteral("success"));
        manager().updateChatTitle(1, text);

        // Read straight from the table, because media_paths is not among the columns
        // getResponsesByChat() returns.
        QCOMPARE(queryScalar(QStringLiteral("SELECT media_paths FROM prompts WHERE id = ?"), {promptId}).toString(), media);
        const QList<GetResponsesByChatRow> answers = manager().getResponsesByChat(1);
        QCOMPARE(answers.size(), 1);
        // Comparing optionals also separates an empty text from a missing one: for the "empty" row
        // a value must be present, and nullopt would fail.
        QCOMPARE(answers.first().promptText(), std::optional<QString>(text));
        QCOMPARE(answers.first().responseText(), std::optional<QString>(text));
        QCOMPARE(answers.first().modelName(), std::optional<QString>(model));
        QCOMPARE(answers.first().data.value(QStringLiteral("media_url")).toString(), media);
        QCOMPARE(answers.first().data.value(QStringLiteral("privacy_status")).toString(), QStringLiteral("unsafe"));
        QCOMPARE(answers.first().data.value(QStringLiteral("response_type")).toString(), QStringLiteral("image"));

        // The title is used as its own search pattern. In "100% of _all_ rows" the wildcards still
        // match the characters they stand for, and the backslash must not act as an escape.
        const QList<qint64> chats = manager().getAllChatIds(false, text); // a title finds itself
        QCOMPARE(chats, QList<qint64>{1});
        QCOMPARE(manager().getChat(1)->title(), std::optional<QString>(text));
    }

    // Saves three answers of which two differ from the target in just one key: same prompt with
    // another model, and same model with another prompt. An update that ignored either key would
    // change one of them.
    void updateAiResponseWritesOnlyThatPromptAndModel()
    {
        manager().createChat(1);
        const qint64 first = manager().savePrompt(1, QString(), QStringLiteral("one"));
        const qint64 second = manager().savePrompt(1, QString(), QStringLiteral("two"));
        const QString model = QStringLiteral("a/x'");
        performSaveAiResponse(db(), 1, model, QStringLiteral("safe"), first);
        performSaveAiResponse(db(), 1, QStringLiteral("a/x"), QStringLiteral("safe"), first);
        performSaveAiResponse(db(), 1, model, QStringLiteral("safe"), second);

        // There is no ORDER BY, and none is needed: all three rows were saved the same way, so
        // whichever comes first shows the waiting state.
        const QList<SqlRow> waiting = db().query(QStringLiteral(
            "SELECT model_variant, response_text, response_type, media_url, status FROM ai_responses"));
        QCOMPARE(waiting.size(), 3);
        QCOMPARE(waiting.first().value(QStringLiteral("model_variant")), QVariant(QString()));
        QCOMPARE(waiting.first().value(QStringLiteral("response_text")), QVariant(QString()));
        QCOMPARE(waiting.first().value(QStringLiteral("response_type")), QVariant(QStringLiteral("loading")));
        QCOMPARE(waiting.first().value(QStringLiteral("media_url")), QVariant(QString()));
        // An invalid QVariant stands for SQL NULL. While an answer is loading its status is NULL,
        // whereas its text and media columns hold empty strings.
        QVERIFY(!waiting.first().value(QStringLiteral("status")).isValid());

        manager().updateAiResponse(QString(), model, QStringLiteral("safe"), first, QStringLiteral("answer"),
                                   QStringLiteral("text"), QStringLiteral("error"));

        // Ordering by id gives the order of saving, so row 0 is the updated one and rows 1 and 2
        // are the neighbours that must stay as they were.
        const QList<SqlRow> rows = db().query(QStringLiteral(
            "SELECT prompt_id, model_name, response_text, status FROM ai_responses ORDER BY id"));
        QCOMPARE(rows.at(0).value(QStringLiteral("response_text")).toString(), QStringLiteral("answer"));
        QCOMPARE(rows.at(0).value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        for (int i : {1, 2}) {
            QCOMPARE(rows.at(i).value(QStringLiteral("response_text")).toString(), QString());
            QVERIFY(!rows.at(i).value(QStringLiteral("status")).isValid());
        }
    }

    // The expected lists belong to the seven chats inserted by the test below. The search is a
    // LIKE pattern that need not cover the whole title: "it's" finds "it's a_b", and "h%d" finds
    // only "Hello World", since the other two hello titles contain no d. SQLite's LIKE ignores
    // case for ASCII letters only, hence "ärger" does not find "Ärger".
    void getAllChatIdsFiltersAndOrders_data()
    {
        QTest::addColumn<bool>("starredOnly");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("all, newest update first, equal times by id, untitled never")
            << false << QString() << QList<qint64>{6, 5, 2, 3, 1, 7};
        QTest::newRow("starred only") << true << QString() << QList<qint64>{2};
        QTest::newRow("starred only with search") << true << QStringLiteral("hello") << QList<qint64>{2};
        QTest::newRow("ascii letters ignore case") << false << QStringLiteral("HELLO") << QList<qint64>{2, 1, 7};
        QTest::newRow("underscore matches one character") << false << QStringLiteral("h_llo") << QList<qint64>{2, 1, 7};
        QTest::newRow("percent matches any run") << false << QStringLiteral("h%d") << QList<qint64>{1};
        QTest::newRow("literal percent in title") << false << QStringLiteral("100%") << QList<qint64>{3};
        QTest::newRow("other letters keep their case") << false << QStringLiteral("ärger") << QList<qint64>{};
        QTest::newRow("other letters match exactly") << false << QStringLiteral("Ärger") << QList<qint64>{5};
        QTest::newRow("apostrophe") << false << QStringLiteral("it's") << QList<qint64>{6};
        QTest::newRow("no match") << false << QStringLiteral("zzz") << QList<qint64>{};
    }

    void getAllChatIdsFiltersAndOrders()
    {
        QFETCH(bool, starredOnly);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, expected);
        // Chats 7 and 1 share the oldest time, so the id decides and 1 comes before 7. By update
        // time the days run 6th, 4th, 3rd, 2nd, 1st, which gives 6, 5, 2, 3 and then 1, 7.
        insertChat(7, QStringLiteral("Hello again"), QStringLiteral("2024-01-01 10:00:00")); // stored first
        insertChat(1, QStringLiteral("Hello World"), QStringLiteral("2024-01-01 10:00:00"));
        insertChat(2, QStringLiteral("hello there"), QStringLiteral("2024-01-03 10:00:00"), 1);
        insertChat(3, QStringLiteral("100% sure"), QStringLiteral("2024-01-02 10:00:00"));
        // Starred and second newest, yet in none of the expected lists, because its title is NULL.
        // Even an empty search leaves it out.
        insertChat(4, QVariant(), QStringLiteral("2024-01-05 10:00:00"), 1);
        insertChat(5, QStringLiteral("Ärger"), QStringLiteral("2024-01-04 10:00:00"));
        insertChat(6, QStringLiteral("it's a_b"), QStringLiteral("2024-01-06 10:00:00"));

        QCOMPARE(manager().getAllChatIds(starredOnly, search), expected);
    }

    void newChatReadsAsUnstarredWithTimestamps()
    {
        // Larger than 32 bits can hold (about 4.29 billion), so an id narrowed anywhere on its way
        // in or out would come back different.
        const qint64 id = Q_INT64_C(1734567890123); // milliseconds since the epoch
        manager().createChat(id);

        QCOMPARE(manager().getAllChatIds(false, QString()), QList<qint64>{id});
        const GetAllChatsRow chat = manager().getChat(id).value();
        QCOMPARE(chat.id(), id);
        QCOMPARE(chat.title(), std::optional<QString>(QStringLiteral("New Workspace Session...")));
        // isStarred() throws on NULL, so this also proves that createChat() leaves a real 0 in the
        // column.
        QCOMPARE(chat.isStarred(), 0);
        QVERIFY(parseSqliteDate(chat.createdAt()).has_value());
        QVERIFY(parseSqliteDate(chat.updatedAt()).has_value());
        QVERIFY(!queryScalar(QStringLiteral("SELECT project_id FROM chats")).isValid());

        // A second chat with the same id is refused, and the error reaches the caller.
        QVERIFY_THROWS_EXCEPTION(SqliteError, manager().createChat(id));
    }

    // The flag may be NULL, and that counts as not starred. Negating NULL in SQL gives NULL again,
    // so the "unset" row fails if the toggle merely negates the column.
    void toggleStarredFlipsAndTouches_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<qint64>("after");
        QTest::newRow("unset") << QVariant() << qint64(1);
        QTest::newRow("not starred") << QVariant(0) << qint64(1);
        QTest::newRow("starred") << QVariant(1) << qint64(0);
    }

    void toggleStarredFlipsAndTouches()
    {
        QFETCH(QVariant, before);
        QFETCH(qint64, after);
        // A date far in the past makes the touch visible at once, with no need to wait for the
        // clock to reach another second.
        insertChat(9, QStringLiteral("t"), QStringLiteral("2000-01-01 00:00:00"), before);
        manager().toggleStarred(9);
        QCOMPARE(queryScalar(QStringLiteral("SELECT is_starred FROM chats")).toLongLong(), after);
        // Comparing as text works because the fixed-width year-to-second form sorts the same way
        // as the time it names.
        QVERIFY(queryScalar(QStringLiteral("SELECT updated_at FROM chats")).toString() > QStringLiteral("2000-01-01 00:00:00"));
    }

    // Two chats exist so that the rename can be seen to reach only the one with the given id.
    void renameTouchesTheChat()
    {
        insertChat(9, QStringLiteral("old"), QStringLiteral("2000-01-01 00:00:00"));
        insertChat(10, QStringLiteral("other"), QStringLiteral("2000-01-01 00:00:00"));
        manager().updateChatTitle(9, QStringLiteral("new"));
        QCOMPARE(manager().getAllChatIds(false, QString()), (QList<qint64>{9, 10}));
        QCOMPARE(queryScalar(QStringLiteral("SELECT title FROM chats WHERE id = 10")).toString(),
                 QStringLiteral("other"));
    }

    // Deleting a chat removes just its own row. getResponsesByChat() must still return the answer
    // afterwards, so its query cannot depend on a matching row in chats.
    void deleteChatLeavesPromptsAndAnswers()
    {
        manager().createChat(1);
        manager().createChat(2);
        const qint64 promptId = manager().savePrompt(1, QString(), QStringLiteral("q"));
        performSaveAiResponse(db(), 1, QStringLiteral("m/x"), QStringLiteral("safe"), promptId);

        manager().deleteChat(1);

        QCOMPARE(manager().getAllChatIds(false, QString()), QList<qint64>{2});
        QVERIFY(!manager().getChat(1));
        QCOMPARE(queryScalar(QStringLiteral("SELECT count(*) FROM prompts")).toLongLong(), 1);
        QCOMPARE(manager().getResponsesByChat(1).size(), 1);
    }

    void getResponsesByChatJoinsAndOrders()
    {
        manager().createChat(1);
        manager().createChat(2);
        const qint64 early = manager().savePrompt(1, QString(), QStringLiteral("early"));
        const qint64 late = manager().savePrompt(1, QString(), QStringLiteral("late"));
        const qint64 other = manager().savePrompt(2, QString(), QStringLiteral("other"));
        // Saves an answer, then gives it a chosen time. The update must follow the save directly
        // on the same connection, since last_insert_rowid() names that connection's latest insert.
        const auto answer = [](qint64 chat, qint64 prompt, const QString &model, const QString &at) {
            performSaveAiResponse(db(), chat, model, QStringLiteral("safe"), prompt);
            db().execute(QStringLiteral("UPDATE ai_responses SET created_at = ? WHERE id = last_insert_rowid()"), {at});
        };
        // Saved out of time order on purpose: "late" goes in first but must come out last. The two
        // answers of the same second keep the order in which they were saved.
        answer(1, late, QStringLiteral("c/late"), QStringLiteral("2024-01-01 10:00:02"));
        answer(1, early, QStringLiteral("a/first"), QStringLiteral("2024-01-01 10:00:01"));
        answer(1, early, QStringLiteral("b/same-second"), QStringLiteral("2024-01-01 10:00:01"));
        // No prompt has id 999, so the join drops this answer. With the earliest time in chat 1,
        // it would otherwise head the list.
        answer(1, 999, QStringLiteral("d/no-prompt"), QStringLiteral("2024-01-01 10:00:00"));
        answer(2, other, QStringLiteral("e/other-chat"), QStringLiteral("2024-01-01 09:00:00"));

        const QList<GetResponsesByChatRow> rows = manager().getResponsesByChat(1);
        QStringList seen;
        for (const GetResponsesByChatRow &row : rows)
            seen.append(*row.modelName() + QLatin1Char(':') + *row.promptText());
        QCOMPARE(seen, (QStringList{QStringLiteral("a/first:early"), QStringLiteral("b/same-second:early"),
                                    QStringLiteral("c/late:late")}));
        // Pins the exact set of returned columns, in alphabetical order. Adding a column to the
        // query or removing one fails here; status, for example, is stored but not returned.
        QCOMPARE(QStringList(rows.first().data.keys()),
                 (QStringList{QStringLiteral("created_at"), QStringLiteral("id"), QStringLiteral("media_url"),
                              QStringLiteral("model_name"), QStringLiteral("model_variant"),
                              QStringLiteral("privacy_status"), QStringLiteral("prompt_id"),
                              QStringLiteral("prompt_text"), QStringLiteral("response_text"),
                              QStringLiteral("response_type")}));
        QVERIFY(manager().getResponsesByChat(3).isEmpty());
    }

    void lastInsertIdIsThePromptsRow()
    {
        manager().createChat(1);
        const qint64 promptId = manager().savePrompt(1, QString(), QStringLiteral("q"));
        QCOMPARE(promptId, queryScalar(QStringLiteral("SELECT max(id) FROM prompts")).toLongLong());
        // Answers of an earlier prompt may insert rows between the two calls.
        db().execute(QStringLiteral("INSERT INTO projects (name) VALUES ('p')"));
        performSaveAiResponse(db(), 1, QStringLiteral("m/x"), QStringLiteral("safe"), promptId);

        QList<GetLastInsertIdRow> rows = manager().getLastInsertId();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id(), promptId);

        // A prompt saved in another file is never reported for this one.
        expectSchemaOk();
        // Switches the shared manager to another file, so db() and manager() refer to that one
        // from here on.
        SQLiteManager::openUserDatabase(QStringLiteral("u1"));
        db().execute(QStringLiteral("INSERT INTO projects (name) VALUES ('p'), ('q')"));
        rows = manager().getLastInsertId();
        // This file has had no prompt saved, only two projects, and the expected 2 is the id of
        // the second. An id remembered from the earlier file must not come back.
        QCOMPARE(rows.first().id(), 2);
    }

    void closedDatabaseFailsEveryOperationClearly()
    {
        // Both tables are used before closing, so the operations below have run, or could have
        // run, with valid data and fail only because the database is closed.
        manager().createChat(1);
        manager().savePrompt(1, QString(), QStringLiteral("q"));
        SQLiteManager::closeDatabase();

        // Each call is wrapped so that one loop can run them all; the name beside it becomes the
        // failure message. A new manager operation needs an entry here to be covered.
        const QList<std::pair<const char *, std::function<void()>>> operations{
            {"database", [] { SQLiteManager::database(); }},
            {"getResponsesByChat", [] { manager().getResponsesByChat(1); }},
            {"getAllChatIds", [] { manager().getAllChatIds(false, QString()); }},
            {"getChat", [] { manager().getChat(1); }},
            {"getLastInsertId", [] { manager().getLastInsertId(); }},
            {"createChat", [] { manager().createChat(2); }},
            {"savePrompt", [] { manager().savePrompt(1, QString(), QStringLiteral("q")); }},
            {"updateAiResponse",
             [] { manager().updateAiResponse({}, QStringLiteral("m"), {}, 1, {}, {}, QStringLiteral("success")); }},
            {"updateChatTitle", [] { manager().updateChatTitle(1, QStringLiteral("t")); }},
            {"toggleStarred", [] { manager().toggleStarred(1); }},
            {"deleteChat", [] { manager().deleteChat(1); }},
        };
        for (const auto &[name, operation] : operations) {
            try {
                operation();
                // Reached only if the operation returned without throwing.
                QFAIL(name);
            } catch (const SqliteError &error) {
                // The exact text matters: an SqliteError raised later, with some lower-level
                // message, does not count as a clear failure.
                QVERIFY2(error.message() == QLatin1String("The database is not open"), name);
            }
        }
    }

    // A statement refused before it runs (several statements, a wrong count of values)
    // must not keep the connection alive: after closing, no descriptor of the process
    // may still point at the database file.
    void refusedStatementsLeaveNothingOpen()
    {
        // Copied before closing, because db() throws afterwards.
        const QString path = db().path();
        const auto openDescriptors = [path] { return openDescriptorsOf(path); };
        // A negative count means that descriptors cannot be listed on this system, so the test is
        // skipped, not failed.
        if (openDescriptors() < 0)
            QSKIP("needs /proc");
        // Shows that the count does notice the open file; without this, the zero at the end would
        // prove nothing.
        QVERIFY(openDescriptors() > 0);
        // Three refusals: two statements in one text, a placeholder without a value, and a value
        // without a placeholder. SQLite keeps a connection's file open while a prepared statement
        // is left unfinalized, so one leaked statement would show up in the final count.
        QVERIFY_THROWS_EXCEPTION(SqliteError, db().execute(QStringLiteral("SELECT 1; SELECT 2;")));
        QVERIFY_THROWS_EXCEPTION(SqliteError, db().query(QStringLiteral("SELECT ?;")));
        QVERIFY_THROWS_EXCEPTION(SqliteError, db().execute(QStringLiteral("SELECT 1;"), {1}));
        SQLiteManager::closeDatabase();
        QCOMPARE(openDescriptors(), 0);
    }

    // A statement is kept for the next run of its text: each run binds its own values
    // and sees the columns of the table as it is then.
    void aKeptStatementRunsWithTheSchemaOfNow()
    {
        db().execute(QStringLiteral("CREATE TABLE kept (a INTEGER);"));
        for (const int value : {1, 2})
            db().execute(QStringLiteral("INSERT INTO kept (a) VALUES (?);"), {value});
        // Both queries use this same text, which is what makes the second one reuse the kept
        // statement.
        const QString select = QStringLiteral("SELECT * FROM kept WHERE a = ?;");
        QCOMPARE(db().query(select, {1}), (QList<SqlRow>{SqlRow{{"a", qint64(1)}}}));
        db().execute(QStringLiteral("ALTER TABLE kept ADD COLUMN b TEXT;"));
        // Column b did not exist at the first run. Column names remembered from then would leave
        // it out, and a value left over from that run would select a = 1 instead of 2.
        QCOMPARE(db().query(select, {2}), (QList<SqlRow>{SqlRow{{"a", qint64(2)}, {"b", QVariant()}}}));
    }

    // Accessors come in two kinds: id, creation time and starred flag are required and throw when
    // there is no value, the others return nullopt. A column absent from the row and one present
    // with a null value are treated alike.
    void rowAccessorsOnNullColumns()
    {
        const GetAllChatsRow chat{SqlRow{}};
        QVERIFY_THROWS_EXCEPTION(SqliteError, chat.id());
        QVERIFY_THROWS_EXCEPTION(SqliteError, chat.createdAt());
        QVERIFY_THROWS_EXCEPTION(SqliteError, chat.isStarred());
        QVERIFY(!chat.title().has_value());
        QVERIFY(!chat.updatedAt().has_value());
        QVERIFY_THROWS_EXCEPTION(SqliteError, GetLastInsertIdRow{SqlRow{}}.id());
        const GetResponsesByChatRow answer{SqlRow{{QStringLiteral("model_name"), QVariant()}}};
        QVERIFY(!answer.modelName().has_value());
        QVERIFY(!answer.promptText().has_value());
        QVERIFY(!answer.responseText().has_value());
    }

    // Text without an offset is read as UTC; an offset is subtracted to get UTC, so 10:00+04:00 is
    // 06:00 and 10:00-02:30 is 12:30. The fraction .25 means 250 ms, not 25.
    void parseSqliteDateReadsUtcAsLocal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("utc"); // invalid: nothing
        const auto at = [](int h, int m, int ms = 0) {
            return QDateTime(QDate(2024, 3, 1), QTime(h, m, 0, ms), Qt::UTC);
        };
        QTest::newRow("stored form") << QStringLiteral("2024-03-01 10:00:00") << at(10, 0);
        QTest::newRow("padded") << QStringLiteral("  2024-03-01 10:00:00\n") << at(10, 0);
        QTest::newRow("zulu") << QStringLiteral("2024-03-01T10:00:00Z") << at(10, 0);
        QTest::newRow("fraction") << QStringLiteral("2024-03-01 10:00:00.25") << at(10, 0, 250);
        QTest::newRow("positive offset") << QStringLiteral("2024-03-01T10:00:00+04:00") << at(6, 0);
        QTest::newRow("negative offset") << QStringLiteral("2024-03-01T10:00:00-02:30") << at(12, 30);
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("blank") << QStringLiteral(" \t ") << QDateTime();
        QTest::newRow("words") << QStringLiteral("yesterday") << QDateTime();
        // 2024 is a leap year, but February still ends on the 29th. The date must be rejected, not
        // rolled over into March.
        QTest::newRow("no such day") << QStringLiteral("2024-02-30 10:00:00") << QDateTime();
        QTest::newRow("no such hour") << QStringLiteral("2024-03-01 25:00:00") << QDateTime();
        QTest::newRow("trailing words") << QStringLiteral("2024-03-01 10:00:00 later") << QDateTime();
        // The limit from both sides: 23:59 minus 23:59 is midnight of the same day, while the next
        // rows, with 24 hours or 60 minutes, are refused.
        QTest::newRow("largest offset") << QStringLiteral("2024-03-01T23:59:00+23:59") << at(0, 0);
        QTest::newRow("offset of 24 hours") << QStringLiteral("2024-03-01T10:00:00+24:00") << QDateTime();
        QTest::newRow("offset of 99 hours") << QStringLiteral("2024-03-01T10:00:00+99:00") << QDateTime();
        QTest::newRow("offset of 60 minutes") << QStringLiteral("2024-03-01T10:00:00-00:60") << QDateTime();
    }

    void parseSqliteDateReadsUtcAsLocal()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, utc);
        QVERIFY(!parseSqliteDate(std::nullopt).has_value());
        const std::optional<QDateTime> parsed = parseSqliteDate(text);
        // An invalid expected time stands for "no result", so this one comparison covers accepted
        // and rejected texts.
        QCOMPARE(parsed.has_value(), utc.isValid());
        if (!parsed)
            return;
        // These two checks are needed beside the last one: QDateTime compares instants, so a
        // result left in UTC would pass it. "10:00:00" has to come back as 13:00 local time.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed->offsetFromUtc(), 3 * 3600);
        QCOMPARE(parsed->toUTC(), utc);
    }

    // Every single quote is doubled, even one that is already part of a pair, so a second pass
    // over the same text changes it again: it's, it''s, it''''s. Double quotes, backslashes and
    // the LIKE wildcards stay as they are.
    void sqlSafeDoublesSingleQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << QStringLiteral("it's") << QStringLiteral("it''s");
        QTest::newRow("already doubled") << QStringLiteral("''") << QStringLiteral("''''");
        QTest::newRow("nothing to do") << QStringLiteral("\"100%\" _x_ \\") << QStringLiteral("\"100%\" _x_ \\");
        QTest::newRow("empty") << QString() << QString();
    }

    void sqlSafeDoublesSingleQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(sqlSafe(text), expected);
    }
};

// Starts a QCoreApplication only, so these tests run without a display. The moc include after it
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSqliteQueries)
#include "tst_sqlite_queries.moc"
