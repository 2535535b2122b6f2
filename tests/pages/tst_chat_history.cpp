/*
 * Drives the chat history page with mouse and key events over a SQLite database, then checks the
 * list, the cards, the dialogs, the notices and the stored rows. Before each test or data row,
 * init opens a newly named database, seeds five chats and builds the page, so the usual starting
 * list is 4, 3, 2, 1. A card action changes the database first and the page reads it again on a
 * later turn of the event loop, which is why many checks poll or call settle. Teardown runs the
 * other way: the window goes first, then running model calls drain, then the shell goes.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "components/history_card/history_card_widget.h"
#include "components/rename_chat_dialog/rename_chat_dialog_widget.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "dialog_support.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "log_categories.h"
#include "pages/chat_history/chat_history_widget.h"
#include "pages/chat_history/history_list.h"
#include "screenshot_rows.h"
#include "shell_fixture.h"
#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_button.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

namespace {

// Asks the manager on each call, so the helpers follow whichever database init opened last.
SqliteDatabase &db()
{
    return SQLiteManager::database();
}

// Writes straight to the table, past the page: an open page shows the row only after refresh() or
// another query. A default QVariant stands for a missing value, which is not the same as an empty
// string.
void insertChat(qint64 id, const QVariant &title, const QVariant &updatedAt, int starred = 0,
                const QVariant &createdAt = QStringLiteral("2024-01-01 09:00:00"))
{
    db().execute(QStringLiteral("INSERT INTO chats (id, title, created_at, updated_at, is_starred) VALUES (?, ?, ?, ?, ?)"),
                 {id, title, createdAt, updatedAt, starred});
}

void storeAnswer(qint64 chatId)
{
    db().execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text) VALUES (?, 'Earlier question');"), {chatId});
    // lastInsertRowId() is evaluated while the arguments are built, before this insert runs, so it
    // still holds the id of the prompt stored just above.
    db().execute(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, response_type, "
                                "privacy_status, status) VALUES (?, ?, 'openai/gpt-4o', 'An earlier answer', 'text', "
                                "'safe', 'success');"),
                 {db().lastInsertRowId(), chatId});
}

// Updated times a whole second apart (the column keeps whole seconds): the newest first
// is 4, 3, 2, 1; chat 5 has no title and is never listed.
void seedChats()
{
    insertChat(1, QStringLiteral("Alpha plan"), QStringLiteral("2024-03-01 10:00:01"));
    insertChat(2, QStringLiteral("Bob's notes"), QStringLiteral("2024-03-01 10:00:02"), 1);
    // An empty title is listed, and its card reads "Untitled Chat"; only the missing title of chat
    // 5 keeps a chat out of the list.
    insertChat(3, QStringLiteral(""), QStringLiteral("2024-03-01 10:00:03"));
    insertChat(4, QStringLiteral("gamma"), QStringLiteral("2024-03-01 10:00:04"), 1);
    insertChat(5, QVariant(), QStringLiteral("2024-03-01 10:00:05"));
}

QList<qint64> listedIds(const ChatHistory &page)
{
    return page.list()->chatIds();
}

// Looks only among the cards shown now and gives null when none has the id. Tests fetch the card
// again after a refresh instead of keeping an old pointer.
HistoryCard *cardOf(const ChatHistory &page, qint64 chatId)
{
    for (HistoryCard *card : page.list()->shownCards())
        if (card->chat().id == chatId)
            return card;
    return nullptr;
}

// Matches by accessible name, at any depth in the card. The star button is called "Starred"
// whether or not the chat is starred, so one name serves for both turning it on and turning it
// off.
QAbstractButton *buttonOf(QWidget *card, const QString &accessibleName)
{
    for (QAbstractButton *button : card->findChildren<QAbstractButton *>())
        if (button->accessibleName() == accessibleName)
            return button;
    return nullptr;
}

void tapOutside(QWidget *window)
{
    ModalOverlay *overlay = openOverlay(window);
    QVERIFY(overlay);
    // A point in the overlay's corner, away from the dialog, so that the click counts as one
    // outside it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
}

// Where the text drawn in the widget stands, as the middle of its ink: -1 for none. The
// ground is the colour most of the widget's picture has.
int inkMiddle(QWidget *window, QWidget *widget)
{
    // The window is grabbed, not the widget, so the picture includes whatever the parents paint
    // behind it; mapTo turns the widget's corner into window coordinates.
    const QImage picture = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    // Dereferencing a QHash iterator gives the count, so the largest count wins and key() is its
    // colour. The picture needs at least one pixel, or there would be no entry to take a key from.
    const QRgb ground = std::max_element(counts.cbegin(), counts.cend()).key();
    // Starting values outside the picture: the first ink pixel sets both ends, and right stays -1
    // when there is no ink.
    int left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Faint shades next to the ground are left out. On a white ground (255) a grey of 210
            // is 45 away and counts as ink; 220 is 35 away and does not.
            if (std::abs(qGray(pixel) - qGray(ground)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    // Only the outermost ink matters: ink from x = 10 to x = 50 gives 30, however it is spread
    // between them.
    return right < 0 ? -1 : (left + right) / 2;
}

// Without a host the answer is an empty string, so a poll for a notice can start before one
// exists.
QString shownNotice(QWidget *window)
{
    NoticeBarHost *host = NoticeBarHost::forContext(window);
    return host ? host->text() : QString();
}

} // namespace

class TestChatHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_shell;
    // Owns the page as its parent widget. Declared after the shell, so it is also destroyed before
    // it if cleanup has not reset it.
    std::unique_ptr<QWidget> m_window;
    // Not owned: it dies with m_window and must not be used between m_window.reset() and the next
    // openPage().
    ChatHistory *m_page = nullptr;
    QString m_shots;

    // May be called again within a test: assigning the new window destroys the old one with its
    // page, and the new page reads the database as it is now.
    void openPage()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_page = new ChatHistory(m_window.get());
        // No layout ties the page to the window, so each later resize of the window has to be
        // repeated on the page.
        m_page->resize(m_window->size());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // A card action asks the page to refresh at the next turn of the event loop.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

private slots:
    void initTestCase()
    {
        m_shots = qEnvironmentVariable("ORVANE_SHOTS"); // read before the fixture sets its own environment
        qputenv("TZ", "UTC"); // stored times are UTC; the card shows them in local time
    }
    void init()
    {
        m_shell = std::make_unique<ShellFixture>();
        SQLiteManager::initialize();
        // Counts data rows too, giving history_1, history_2 and so on, so no row sees chats
        // changed by an earlier one.
        static int count = 0;
        SQLiteManager::openUserDatabase(QStringLiteral("history_%1").arg(++count));
        // Seeded before the page is built, so its first query already finds the chats.
        seedChats();
        openPage();
    }
    void cleanup()
    {
        m_window.reset();
        // A call still running could finish after the shell is gone, so the count must reach 0
        // before the reset below.
        QTRY_COMPARE_WITH_TIMEOUT(PromptEngine::modelCallsInFlight(), 0, 15000);
        m_shell.reset();
    }

    void filterAndSearch_data()
    {
        QTest::addColumn<bool>("starredOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("all, newest first") << false << "" << QList<qint64>{4, 3, 2, 1};
        QTest::newRow("starred") << true << "" << QList<qint64>{4, 2};
        // "Alpha plan" matches the text but has no star: the filter and the search apply together.
        QTest::newRow("starred, none matching") << true << "alpha" << QList<qint64>{};
        // The quote must reach the query as plain text; it finds the title "Bob's notes".
        QTest::newRow("a quote") << false << "'" << QList<qint64>{2};
        QTest::newRow("ASCII case ignored") << false << "GAMMA" << QList<qint64>{4};
        QTest::newRow("no match") << false << "zzz" << QList<qint64>{};
    }
    void filterAndSearch()
    {
        QFETCH(bool, starredOnly);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(listedIds(*m_page), (QList<qint64>{4, 3, 2, 1}));
        QTest::mouseClick(starredOnly ? m_page->starredChip() : m_page->allChip(), Qt::LeftButton);
        // Each keystroke queries again, so the list already follows a partial word.
        QTest::keyClicks(m_page->searchField(), typed);
        QCOMPARE(listedIds(*m_page), expected);
        // The chip and the text are separate conditions, so both are undone. After "starred, none
        // matching", this click alone would leave "alpha" in force and list only chat 1.
        QTest::mouseClick(m_page->allChip(), Qt::LeftButton);
        m_page->searchField()->clear();
        QCOMPARE(listedIds(*m_page), (QList<qint64>{4, 3, 2, 1}));
    }

    void searchFollowsEachKeystroke()
    {
        QTest::keyClick(m_page->searchField(), Qt::Key_B);
        QCOMPARE(listedIds(*m_page), (QList<qint64>{2})); // "Bob's notes" only: "Alpha plan" has no b
        QTest::keyClick(m_page->searchField(), Qt::Key_Backspace);
        QCOMPARE(listedIds(*m_page), (QList<qint64>{4, 3, 2, 1}));
    }

    void cardShowsTitleDatesAndStar()
    {
        // One date is missing and the other cannot be read as a date. The chat must still be
        // listed, after those that have an update time.
        insertChat(6, QStringLiteral("No dates"), QVariant(), 0, QStringLiteral("not a date"));
        m_page->refresh();
        QCOMPARE(listedIds(*m_page), (QList<qint64>{4, 3, 2, 1, 6}));
        HistoryCard *untitled = cardOf(*m_page, 3);
        QVERIFY(untitled);
        QCOMPARE(untitled->titleLabel()->text(), QStringLiteral("Untitled Chat"));
        const QList<QLabel *> labels = untitled->findChildren<QLabel *>();
        // Searches all of the card's labels, so the date's place in the card is free to change.
        // The stored 10:00:03 is shown without seconds, and the hour matches because initTestCase
        // set the time zone to UTC.
        const bool hasDate = std::any_of(labels.begin(), labels.end(),
                                         [](QLabel *l) { return l->text() == QStringLiteral("2024-03-01 10:00"); });
        QVERIFY(hasDate);
        HistoryCard *dateless = cardOf(*m_page, 6);
        QVERIFY(dateless);
        QVERIFY(!dateless->chat().createdAt && !dateless->chat().updatedAt);
        auto *star = qobject_cast<TesselIconButton *>(buttonOf(cardOf(*m_page, 4), QStringLiteral("Starred")));
        QVERIFY(star);
        QCOMPARE(star->configuration().icon.color, QColor::fromRgba(0xFFFFC107));
    }

    void starMovesToTopAndUnstarDropsUnderStarred()
    {
        QTest::mouseClick(buttonOf(cardOf(*m_page, 1), QStringLiteral("Starred")), Qt::LeftButton);
        // Starring counts as an update: chat 1 moves from the bottom to the top. Unstarred chat 3
        // then drops out under the starred chip, leaving 1, 4, 2.
        QTRY_COMPARE(listedIds(*m_page), (QList<qint64>{1, 4, 3, 2}));
        QTest::mouseClick(m_page->starredChip(), Qt::LeftButton);
        QCOMPARE(listedIds(*m_page), (QList<qint64>{1, 4, 2}));
        QTest::mouseClick(buttonOf(cardOf(*m_page, 4), QStringLiteral("Starred")), Qt::LeftButton);
        QTRY_COMPARE(listedIds(*m_page), (QList<qint64>{1, 2}));
    }

    void deleteOnlyAfterYes_data()
    {
        QTest::addColumn<QString>("answer"); // a button's text, or "" for a tap outside
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("No") << "No" << QList<qint64>{4, 3, 2, 1};
        QTest::newRow("tap outside") << "" << QList<qint64>{4, 3, 2, 1};
        QTest::newRow("Yes") << "Yes" << QList<qint64>{4, 3, 1};
    }
    void deleteOnlyAfterYes()
    {
        QFETCH(QString, answer);
        QFETCH(QList<qint64>, expected);
        QTest::mouseClick(buttonOf(cardOf(*m_page, 2), QStringLiteral("Delete Chat")), Qt::LeftButton);
        QTRY_VERIFY(openOverlay(m_window.get()));
        if (answer.isEmpty())
            tapOutside(m_window.get());
        else
            pressDialogButton(m_window.get(), answer);
        // The overlay must be gone and the event loop turned before the list is compared. For "No"
        // and the tap outside the expected list equals the starting one, so an earlier check would
        // pass before a wrong deletion could show.
        QTRY_VERIFY(!openOverlay(m_window.get()));
        settle();
        QTRY_COMPARE(listedIds(*m_page), expected);
    }

    void deletingTheCurrentChatStartsANewSession()
    {
        TsAppState &state = TsAppState::instance();
        // Makes the chat about to be deleted the current one, with a pane open, so there is a
        // session to end.
        state.currentChatId = 2;
        state.sessionPanes = {QJsonObject{{"model", "openai/gpt-4o"}}};
        QTest::mouseClick(buttonOf(cardOf(*m_page, 2), QStringLiteral("Delete Chat")), Qt::LeftButton);
        QTRY_VERIFY(openOverlay(m_window.get()));
        pressDialogButton(m_window.get(), QStringLiteral("Yes"));
        // 0 means no current chat. The panes are checked next without waiting, so they must be
        // cleared by the time the id is.
        QTRY_COMPARE(state.currentChatId, qint64(0));
        QVERIFY(state.sessionPanes.isEmpty());
    }

    void rename_data()
    {
        QTest::addColumn<bool>("fromTitle");
        QTest::addColumn<QString>("prefilled");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("shown");
        // The trailing space is part of the test: the title is stored and shown as typed, not
        // trimmed.
        QTest::newRow("edit icon, prefilled") << false << "Alpha plan" << "Alpha plan v2 " << "Alpha plan v2 ";
        QTest::newRow("title tap, empty") << true << "" << "Apex" << "Apex";
        // An empty name is stored as empty; "Untitled Chat" is only what the card displays for it.
        QTest::newRow("empty save") << false << "Alpha plan" << "" << "Untitled Chat";
    }
    void rename()
    {
        QFETCH(bool, fromTitle);
        QFETCH(QString, prefilled);
        QFETCH(QString, saved);
        QFETCH(QString, shown);
        QTest::keyClicks(m_page->searchField(), QStringLiteral("p")); // only "Alpha plan" holds a p
        QCOMPARE(listedIds(*m_page), (QList<qint64>{1}));
        HistoryCard *card = cardOf(*m_page, 1);
        if (fromTitle)
            QTest::mouseClick(card->titleLabel(), Qt::LeftButton);
        else
            QTest::mouseClick(buttonOf(card, QStringLiteral("Rename Chat")), Qt::LeftButton);
        QTRY_VERIFY(openOverlay(m_window.get()));
        auto *dialog = openOverlay(m_window.get())->findChild<RenameChatDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->nameField()->text(), prefilled);
        dialog->nameField()->setText(saved);
        pressDialogButton(m_window.get(), QStringLiteral("Save"));
        QTRY_VERIFY(!openOverlay(m_window.get()));
        settle();
        // Reads the table itself, because the card's text cannot tell an empty title from one
        // stored as "Untitled Chat".
        QCOMPARE(SQLiteManager::database().query(QStringLiteral("SELECT title FROM chats WHERE id = 1")).first()
                     .value(QStringLiteral("title")).toString(),
                 saved);
        // Refreshed in place: the search text stays and narrows the renamed list.
        QCOMPARE(m_page->searchField()->text(), QStringLiteral("p"));
        // The search for "p" is still active: "Alpha plan v2 " and "Apex" keep chat 1 listed,
        // while the empty title drops it. In that case the search is cleared below to bring its
        // card back.
        const QList<qint64> expected = saved.contains(QLatin1Char('p')) ? QList<qint64>{1} : QList<qint64>{};
        QTRY_COMPARE(listedIds(*m_page), expected);
        if (!expected.isEmpty())
            QCOMPARE(cardOf(*m_page, 1)->titleLabel()->text(), shown);
        else {
            m_page->searchField()->clear();
            QCOMPARE(cardOf(*m_page, 1)->titleLabel()->text(), shown);
        }
    }

    // The rename dialog opens with its name field focused and its text selected: typing
    // replaces the title, also after Ctrl+A, which selects the field's text.
    void renameFieldTakesTheFocusWithItsTextSelected()
    {
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // focus checks below depend on this.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::mouseClick(buttonOf(cardOf(*m_page, 1), QStringLiteral("Rename Chat")), Qt::LeftButton);
        QTRY_VERIFY(openOverlay(m_window.get()));
        auto *dialog = openOverlay(m_window.get())->findChild<RenameChatDialog *>();
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->nameField());
        QCOMPARE(dialog->nameField()->selectedText(), QStringLiteral("Alpha plan"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Apex"));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Apex"));
        // After typing, nothing is selected any more. Without the new selection the next keys
        // would give "ApexZenith".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zenith"));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Zenith"));
    }

    void exportNotices_data()
    {
        QTest::addColumn<bool>("withAnswer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("nothing to export") << false << QStringLiteral("Export failed — nothing was saved.");
        QTest::newRow("exported") << true << QStringLiteral("PDFs exported successfully into ORVANE Prompt PDFs!");
    }
    void exportNotices()
    {
        QFETCH(bool, withAnswer);
        QFETCH(QString, notice);
        if (withAnswer)
            storeAnswer(3); // the untitled chat: its empty title goes to the export as stored
        // Found before the click, so the very same bar can be checked during the export and after
        // it.
        const QProgressBar *progress = cardOf(*m_page, 3)->findChild<QProgressBar *>();
        QTest::mouseClick(buttonOf(cardOf(*m_page, 3), QStringLiteral("Export To PDF")), Qt::LeftButton);
        // The files are made away from the interface; meanwhile the card shows how far it is.
        QCOMPARE(!progress->isHidden(), withAnswer);
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(m_window.get()), notice, 15000);
        QVERIFY(progress->isHidden());
        // The folder is recorded on the card's model, under the chat id as key, only when the
        // export succeeds; an unset value reads as empty here.
        QCOMPARE(m_page->model()->historyCardModels->getModel(QStringLiteral("3"), 0)->exportFolder.value_or(QString())
                     .isEmpty(),
                 !withAnswer);
    }

    void openChatThenContinueIt_data()
    {
        QTest::addColumn<bool>("withAnswer");
        QTest::newRow("chat with answers") << true;
        QTest::newRow("chat with nothing to reload") << false;
    }
    void openChatThenContinueIt()
    {
        QFETCH(bool, withAnswer);
        // Serves the model call made further down. It is local to the test, so the wait for zero
        // calls in flight must come before the end of this function.
        FakeCloudFixture cloud;
        QVERIFY(cloud.isListening());
        if (withAnswer)
            storeAnswer(1);
        TsAppState &state = TsAppState::instance();
        // Starts from another chat with a recognisable pane. Opening chat 1 must replace both: the
        // panes are reloaded from its stored answer, or left empty when it has none, but those of
        // chat 4 may not remain.
        state.currentChatId = 4;
        state.sessionPanes = {QJsonObject{{"model", "from chat 4"}}};
        QTest::mouseClick(buttonOf(cardOf(*m_page, 1), QStringLiteral("Open Chat")), Qt::LeftButton);
        QTRY_COMPARE(state.currentChatId, qint64(1));
        QCOMPARE(state.sessionPanes.isEmpty(), !withAnswer);

        // The workspace's next send: the prompt is stored under the current chat and
        // the models answer into it.
        const qint64 chatId = state.currentChatId;
        // Uses the id taken from the application state, not a literal 1, so the answer lands in
        // whichever chat the page really made current.
        const qint64 promptId = SQLiteManager::instance().savePrompt(chatId, QString(), QStringLiteral("And then?"));
        awaitTask(PromptEngine::fireParallelOpenRouterRequests(QStringLiteral("sk-test"), QStringLiteral("And then?"),
                                                               chatId, promptId, {QStringLiteral("openai/gpt-4o")}, {},
                                                               1280, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(PromptEngine::modelCallsInFlight(), 0, 15000);
        const QList<SqlRow> rows = db().query(QStringLiteral("SELECT chat_id, status FROM ai_responses WHERE prompt_id = ?"),
                                              {promptId});
        // One model was asked, so one answer belongs to this prompt, and its chat_id must be the
        // opened chat, not chat 4.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("chat_id")).toLongLong(), qint64(1));
    }

    // The spinner stands only for a list not read yet: a failed query is reported and
    // the list shown stays.
    void failedQueryIsReportedAndKeepsTheList()
    {
        QVERIFY(!m_page->isShowingSpinner());
        LogCapture log(lcDb());
        // Renaming the table makes the page's query fail while the rows survive, so the same data
        // can be brought back later in the test.
        db().execute(QStringLiteral("ALTER TABLE chats RENAME TO chats_gone"));
        QTest::keyClick(m_page->searchField(), Qt::Key_A);
        QVERIFY(!m_page->isShowingSpinner());
        // A working search for "a" would have left out "Bob's notes" and the untitled chat; four
        // ids mean the earlier list was kept.
        QCOMPARE(listedIds(*m_page), (QList<qint64>{4, 3, 2, 1}));
        QCOMPARE(shownNotice(m_window.get()), QStringLiteral("Couldn't load your chats. Please try again."));
        QVERIFY(log.contains(QRegularExpression(QStringLiteral("^getAllChats failed: "))));
        db().execute(QStringLiteral("ALTER TABLE chats_gone RENAME TO chats"));
        // The "a" typed during the failure is still in the field, so this key makes "al". The page
        // recovers on its next query without being rebuilt.
        QTest::keyClick(m_page->searchField(), Qt::Key_L);
        QCOMPARE(listedIds(*m_page), (QList<qint64>{1})); // "al": Alpha plan only
    }

    // A change the database refuses is reported; the list and the dialog stay as they were.
    void refusedChangesAreReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("star") << "Starred";
        QTest::newRow("delete") << "Delete Chat";
        QTest::newRow("rename") << "Rename Chat";
    }
    void refusedChangesAreReported()
    {
        QFETCH(QString, button);
        // Two triggers cover the three buttons: starring and renaming are updates, deleting is a
        // delete. Reads still work, so a refresh would show the true list.
        db().execute(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON chats BEGIN SELECT RAISE(ABORT, "
                                    "'refused'); END"));
        db().execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON chats BEGIN SELECT RAISE(ABORT, "
                                    "'refused'); END"));
        QTest::mouseClick(buttonOf(cardOf(*m_page, 2), button), Qt::LeftButton);
        // Starring acts at once; the other two go through a dialog that has to be confirmed first.
        if (button != QLatin1String("Starred")) {
            QTRY_VERIFY(openOverlay(m_window.get()));
            if (button == QLatin1String("Rename Chat"))
                openOverlay(m_window.get())
                    ->findChild<RenameChatDialog *>()
                    ->nameField()
                    ->setText(QStringLiteral("New"));
            pressDialogButton(m_window.get(),
                              button == QLatin1String("Rename Chat") ? QStringLiteral("Save") : QStringLiteral("Yes"));
        }
        QTRY_COMPARE(shownNotice(m_window.get()), QStringLiteral("Couldn't save the change. Please try again."));
        // Gives a pending refresh its chance to run, so the list is compared after any redraw and
        // would show a changed order too.
        settle();
        QCOMPARE(listedIds(*m_page), (QList<qint64>{4, 3, 2, 1}));
        if (button == QLatin1String("Rename Chat")) {
            ModalOverlay *overlay = openOverlay(m_window.get());
            QVERIFY(overlay);
            // The dialog stays open with the typed name, so the user can try again without
            // entering it anew.
            QCOMPARE(overlay->findChild<RenameChatDialog *>()->nameField()->text(), QStringLiteral("New"));
        }
    }

    // Cards are placed before the list has its width; a title that fits must still show
    // whole once the screen is laid out.
    void titlesUseTheRoomTheyGet()
    {
        const QString title = QStringLiteral("Compare the quarterly plans of both teams");
        insertChat(8, title, QStringLiteral("2024-03-01 10:00:08"));
        // The chat was added after init built its page. A new page is needed both to list it and
        // to place its card before the width is known.
        m_window.reset();
        openPage();
        HistoryCard *card = cardOf(*m_page, 8);
        QVERIFY(card);
        QCOMPARE(card->titleLabel()->text(), title);
        m_window->resize(420, 800);
        m_page->resize(m_window->size());
        // Cut to the narrower room, and no further.
        QTRY_VERIFY(card->titleLabel()->text() != title);
        // Guards against cutting too much: at this width at least the first two words must remain.
        QVERIFY(card->titleLabel()->text().startsWith(QStringLiteral("Compare the ")));
    }

    void longListKeepsFewCardWidgets()
    {
        // Ids 100 to 2099 make 2000 chats; with the four seeded ones that have a title, the list
        // holds 2004.
        db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 2099) "
                                    "INSERT INTO chats (id, title, created_at, updated_at, is_starred) "
                                    "SELECT i, 'Chat ' || i, '2024-01-01 00:00:00', '2024-01-01 00:00:00', 0 FROM n"));
        m_page->refresh();
        QCOMPARE(m_page->list()->count(), 2004);
        const qsizetype built = m_page->list()->cardWidgetCount();
        // The limit is far below 2004: card widgets exist for the visible part of the list, not
        // for each chat.
        QVERIFY2(built < 40, qPrintable(QString::number(built)));
        QScrollBar *bar = m_page->list()->verticalScrollBar();
        // Maximum plus page step is the full content height. Each card takes one pitch, gap
        // included, but no gap follows the last: three cards with a pitch of 100 and a gap of 10
        // would need 290.
        QCOMPARE(bar->maximum() + bar->pageStep(), 2004 * HistoryList::kPitch - HistoryList::kGap);
        bar->setValue(bar->maximum());
        const QList<HistoryCard *> shown = m_page->list()->shownCards();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last()->chat().id, m_page->list()->chatIds().last());
        // After a jump to the far end the count is unchanged, so the existing widgets were given
        // other chats instead of new ones being built.
        QCOMPARE(m_page->list()->cardWidgetCount(), built);
    }

    // Empty, the search field takes the interface's direction: its hint, a Latin text,
    // stands at the reading start in either language. A typed text stands in its own.
    void searchFieldFollowsTheInterfaceAndItsText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "en";
        QTest::newRow("arabic") << "ar";
    }
    void searchFieldFollowsTheInterfaceAndItsText()
    {
        QFETCH(QString, language);
        // Must exist before the page is opened and outlive it, hence the explicit window reset at
        // the end of the test.
        TsAppearance appearance;
        openPage(); // again, now that the page can follow the appearance
        setAppLanguage(m_page, language);
        settle();
        QLineEdit *field = m_page->searchField();
        const int middle = field->width() / 2;
        const auto inkAtTheRight = [this, field, middle] {
            const int ink = inkMiddle(m_window.get(), field);
            return ink >= 0 && ink > middle;
        };
        const auto inkAtTheLeft = [this, field, middle] {
            const int ink = inkMiddle(m_window.get(), field);
            // inkMiddle gives -1 for a blank field, which would otherwise pass as being left of
            // the middle.
            return ink >= 0 && ink < middle;
        };
        QCOMPARE(field->placeholderText(), QStringLiteral("Search queries..."));
        // The hint is the same Latin text in both languages, so only the interface's direction can
        // move it: right for Arabic, left for English.
        QVERIFY(language == QLatin1String("ar") ? inkAtTheRight() : inkAtTheLeft());
        field->setText(QStringLiteral("Alpha"));
        QVERIFY(inkAtTheLeft());
        // Arabic text stands at the right even in the English row, as "Alpha" stood at the left
        // even in the Arabic one.
        field->setText(QStringLiteral("خطة"));
        QVERIFY(inkAtTheRight());
        m_window.reset(); // before the appearance goes
    }

    void screenshots_data() { addScreenshotRows(); }
    void screenshots()
    {
        const QString folder = m_shots;
        if (folder.isEmpty())
            QSKIP("set ORVANE_SHOTS to a folder to save the history's pictures");
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        TsAppearance appearance;
        openPage(); // again, now that the page can follow the appearance
        setAppLanguage(m_page, language);
        setDarkModeSetting(m_page, dark ? ThemeMode::Dark : ThemeMode::Light);
        m_window->resize(width, 900);
        m_page->resize(m_window->size());
        settle();
        QTest::qWait(100);
        QDir().mkpath(folder);
        // The three-argument arg() fills %1 to %3 in one pass, so a percent sign in the folder's
        // name is not taken for a placeholder by them; the width then fills %4. Arabic, dark and a
        // width of 390 would give history-ar-dark-390.png.
        QVERIFY(m_window->grab().save(
            QStringLiteral("%1/history-%2-%3-%4.png").arg(folder, language, dark ? "dark" : "light").arg(width)));
        m_window.reset(); // before the appearance goes
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_MAIN(TestChatHistory)
#include "tst_chat_history.moc"
