/*
 * Runs the chat store against a database that init() builds anew for each test and each data row.
 * Rows go in through raw SQL in insertChat(), so a test picks every stored value itself, and the
 * store's own functions then read or change them. The writes are coroutines, which awaitTask()
 * runs to their result, while listChats() and readHistoryChat() return theirs directly. The
 * failure test closes the database first and checks both what the caller gets and what lcDb()
 * logs.
 */
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/stores/chats_store.h"
#include "custom_code/actions/stores/store_action.h"
#include "database_test_support.h"
#include "log_capture.h"
#include "log_categories.h"

#include <QTest>

namespace {

// Takes QVariant for all but the id so that a test can bind NULL, as QVariant(), or a text that
// does not suit the column, which SQLite stores all the same.
void insertChat(qint64 id, const QVariant &title, const QVariant &createdAt, const QVariant &updatedAt,
                const QVariant &starred)
{
    SQLiteManager::database().execute(
        QStringLiteral("INSERT INTO chats (id, title, created_at, updated_at, is_starred) VALUES (?, ?, ?, ?, ?)"),
        {id, title, createdAt, updatedAt, starred});
}

} // namespace

class TestChatsStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // The stored times carry no zone. With TZ at UTC, 10:00:00 is the same instant whether it is
    // read as local time or as UTC, so the comparison with Qt::UTC holds on a machine in any zone.
    void initTestCase() { qputenv("TZ", "UTC"); }
    // Tests use the same small ids again, and failuresAreReported() leaves its database closed, so
    // neither may reach the next test.
    void init() { m_db = std::make_unique<TestDatabase>(); }
    void cleanup() { m_db.reset(); }

    // A field that cannot be read shows as nothing; the chat still has its card.
    void historyChatReadsEachFieldOnItsOwn()
    {
        insertChat(1, QStringLiteral("Plan"), QStringLiteral("2024-03-01 10:00:00"), QVariant(), 1);
        // Three fields are bad here and updated_at is good: the bad ones must not take the good
        // one with them.
        insertChat(2, QVariant(), QStringLiteral("not a date"), QStringLiteral("2024-03-02 10:00:00"),
                   QStringLiteral("yes"));

        const HistoryChat plan = readHistoryChat(1).value();
        QCOMPARE(plan.title, QStringLiteral("Plan"));
        QCOMPARE(plan.createdAt, std::optional<QDateTime>(QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC)));
        QVERIFY(!plan.updatedAt);
        QVERIFY(plan.starred);

        const HistoryChat odd = readHistoryChat(2).value();
        QCOMPARE(odd.id, qint64(2));
        QVERIFY(odd.title.isEmpty());
        QVERIFY(!odd.createdAt);
        QVERIFY(odd.updatedAt);
        // QVariant::toBool() would call the text "yes" true, so the read has to be stricter than
        // that.
        QVERIFY(!odd.starred);

        // No row gives no chat, unlike chat 2, whose row exists with fields that cannot be read.
        QVERIFY(!readHistoryChat(3));
    }

    // The steps build on one another: the search for "b" finds the chat only after the rename,
    // since "Plan" has no b, and it matches the capital B of " Plan B ".
    void writesChangeTheChat()
    {
        insertChat(1, QStringLiteral("Plan"), QStringLiteral("2024-03-01 10:00:00"),
                   QStringLiteral("2000-01-01 00:00:00"), 0);
        QVERIFY(awaitTask(toggleChatStarred(1)));
        QVERIFY(readHistoryChat(1)->starred);
        QVERIFY(awaitTask(renameChat(1, QStringLiteral(" Plan B "))));
        QCOMPARE(readHistoryChat(1)->title, QStringLiteral(" Plan B "));
        QCOMPARE(listChats(true, QStringLiteral("b")).value(), QList<qint64>{1});
        QVERIFY(awaitTask(deleteChat(1)));
        QVERIFY(listChats(false, QString()).value().isEmpty());
    }

    // A send's chat and prompt: the chat as the history lists a new one, the prompt's
    // texts as typed, and the prompt's own row id even when later rows are inserted.
    void aSendsChatAndPrompt()
    {
        // The caller chooses the id. This one does not fit into 32 bits, so an int anywhere on its
        // way would change it.
        QVERIFY(awaitTask(createChat(1700000000123)));
        const HistoryChat chat = readHistoryChat(1700000000123).value();
        QCOMPARE(chat.title, QStringLiteral("New Workspace Session..."));
        QVERIFY(chat.createdAt && chat.updatedAt);
        QVERIFY(!chat.starred);

        // Both kinds of quotes, a run of spaces and a space at the end: pasting the text into the
        // SQL, trimming it or collapsing its spaces would show below.
        const QString text = QStringLiteral("It's   ' \"quoted\" ");
        const ActionValue<qint64> saved = awaitTask(savePrompt(1700000000123, QStringLiteral("a.txt\nb's.png"), text));
        QVERIFY(saved);
        // An insert into another table, after which getLastInsertId() must still give the prompt's
        // id.
        SQLiteManager::database().execute(QStringLiteral("INSERT INTO projects (name) VALUES ('later');"));
        QCOMPARE(SQLiteManager::instance().getLastInsertId().first().id(), saved.value());
        const QList<SqlRow> rows = SQLiteManager::database().query(
            QStringLiteral("SELECT chat_id, prompt_text, media_paths FROM prompts WHERE id = ?;"), {saved.value()});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("chat_id")).toLongLong(), 1700000000123);
        QCOMPARE(rows.first().value(QStringLiteral("prompt_text")).toString(), text);
        QCOMPARE(rows.first().value(QStringLiteral("media_paths")).toString(), QStringLiteral("a.txt\nb's.png"));
        // The id is the chat's: a second chat under it is refused.
        QVERIFY(!awaitTask(createChat(1700000000123)));
    }

    // The action picks the call in failuresAreReported(), and logged is the name that its log line
    // starts with. The two differ: a rename, for example, is logged as updateChatTitle.
    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("logged");
        // The keys of the own texts the screen shows.
        QTest::addColumn<QString>("textKey");
        const QString change = kStoreSaveFailed;
        QTest::newRow("list") << "list"
                              << "getAllChats" << QStringLiteral("3gox8k3g"); // "Couldn't load your chats. ..."
        QTest::newRow("star") << "star"
                              << "toggleStarred" << change;
        QTest::newRow("rename") << "rename"
                                << "updateChatTitle" << change;
        QTest::newRow("delete") << "delete"
                                << "deleteChat" << change;
        QTest::newRow("project") << "project"
                                 << "setChatProject" << change;
        const QString send = kSendFailed;
        QTest::newRow("new chat") << "create"
                                  << "createChat" << send;
        QTest::newRow("prompt") << "prompt"
                                << "savePrompt" << send;
    }
    void failuresAreReported()
    {
        QFETCH(QString, action);
        QFETCH(QString, logged);
        QFETCH(QString, textKey);
        // Closed only now, as init() has just opened it for this row.
        SQLiteManager::closeDatabase();
        LogCapture log(lcDb());
        ActionResult result;
        // The last branch takes every name not tested before it, which today is "project" alone. A
        // new row in the table needs a branch of its own, or it would run setChatProject().
        if (action == QLatin1String("list"))
            result = listChats(false, QString()).result();
        else if (action == QLatin1String("star"))
            result = awaitTask(toggleChatStarred(1));
        else if (action == QLatin1String("rename"))
            result = awaitTask(renameChat(1, QStringLiteral("t")));
        else if (action == QLatin1String("delete"))
            result = awaitTask(deleteChat(1));
        else if (action == QLatin1String("create"))
            result = awaitTask(createChat(1));
        else if (action == QLatin1String("prompt"))
            result = awaitTask(savePrompt(1, QString(), QStringLiteral("p"))).result();
        else
            result = awaitTask(setChatProject(1, 2));
        QVERIFY(!result);
        QCOMPARE(result.textKey(), textKey);
        QVERIFY(log.lines().last().startsWith(logged + QStringLiteral(" failed: ")));
        QVERIFY(!readHistoryChat(1));
    }
};

// Starts a QCoreApplication, so the tests need no display. The moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestChatsStore)
#include "tst_chats_store.moc"
