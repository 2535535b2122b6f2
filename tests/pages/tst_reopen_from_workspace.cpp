/*
 * Signs in against a fake cloud, seeds an old chat straight into SQLite, then clicks from the
 * workspace to the history and back and sends one more prompt. The order is fixed: the account and
 * its document come before the sign-in, and the rows after it, when db() is the user's own
 * database. TsAppState carries the chat id and the panes between the pages, and the outcome is
 * read from the tables.
 */
#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "components/history_card/history_card_widget.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "identity_client.h"
#include "model_routing_settings.h"
#include "pages/chat_history/chat_history_widget.h"
#include "pages/chat_history/history_list.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"
#include "pages/multi_prompt_workspace/prompt_bar.h"
#include "platform_services.h"
#include "sign_in_world.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace typed = fakecloud::typed;

namespace {

const QString kEmail = QStringLiteral("reopen@orvane.test");
const QString kPassword = QStringLiteral("reopen-password-1");

SqliteDatabase &db()
{
    return SQLiteManager::database();
}

// Passes over hidden buttons of the same name, so the result can be clicked; null when none is
// visible.
QAbstractButton *buttonNamed(QWidget *parent, const QString &accessibleName)
{
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>())
        if (button->accessibleName() == accessibleName && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

// The whole road of an earlier chat through the routed app: the workspace's history
// button, the chat's Open Chat, its panes back in the workspace and the next prompt
// answered into the same chat.
class TestReopenFromWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void reopenedChatTakesTheNextPrompt()
    {
        SignInWorld world;
        // Set before any prompt is sent, so that the model call goes to the fake cloud.
        modelRoutingSettings() = {world.cloud.modelRoutingBaseUrl(), QStringLiteral("http://127.0.0.1/")};
        // The returned uid forms the path of the user's document, so the account has to be made
        // first.
        const QString uid = world.cloud.identity().addAccount(kEmail, kPassword, QStringLiteral("Rita Reopen"), true);
        // A send by a user without a company is refused at balance 0; the 10 lets the last step
        // through.
        world.cloud.documents().putDocument(
            QStringLiteral("users/") + uid,
            {{QStringLiteral("email"), typed::string(kEmail)},
             {QStringLiteral("account_type"), typed::string(QStringLiteral("orvane_solo"))},
             {QStringLiteral("balance"), typed::real(10)}});
        awaitTask(PlatformServices::identity().signInWithEmailAndPassword(kEmail, kPassword));
        // Waits until the route set by the sign-in has arrived, so that it cannot replace the one
        // asked for next.
        QTRY_COMPARE_WITH_TIMEOUT(world.router().currentRouteName(), QStringLiteral("PaymentPage"), 5000);
        world.router().goNamed(QStringLiteral("MultiPromptWorkspace"));
        QTRY_VERIFY_WITH_TIMEOUT(world.page<MultiPromptWorkspace>(), 5000);

        // An earlier chat with one answered prompt, in the user's own database.
        db().execute(QStringLiteral("INSERT INTO chats (id, title, created_at, updated_at) "
                                    "VALUES (41, 'Earlier chat', '2024-01-01 09:00:00', '2024-01-01 09:00:00')"));
        db().execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text) VALUES (41, 'Earlier question')"));
        // The prompt's row id is read before this insert runs, so it still names the prompt and
        // not the answer.
        db().execute(QStringLiteral("INSERT INTO ai_responses (prompt_id, chat_id, model_name, response_text, "
                                    "response_type, privacy_status, status) VALUES (?, 41, 'openai/gpt-4o', "
                                    "'An earlier answer', 'text', 'safe', 'success')"),
                     {db().lastInsertRowId()});

        auto *workspace = world.page<MultiPromptWorkspace>();
        QVERIFY(workspace);
        auto *historyButton = workspace->findChild<QToolButton *>(QStringLiteral("historyButton"));
        QVERIFY(historyButton);
        QTest::mouseClick(historyButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(world.page<ChatHistory>(), 5000);
        ChatHistory *history = world.page<ChatHistory>();
        HistoryCard *card = nullptr;
        // The cards appear once the history has loaded. The search is repeated until chat 41 is
        // found, and the assignment keeps the card for the steps below.
        QTRY_VERIFY_WITH_TIMEOUT((card = [history]() -> HistoryCard * {
                                     for (HistoryCard *shown : history->list()->shownCards())
                                         if (shown->chat().id == 41)
                                             return shown;
                                     return nullptr;
                                 }()),
                                 5000);
        // Searched inside the card, so the button of another chat cannot be picked.
        QAbstractButton *open = buttonNamed(card, QStringLiteral("Open Chat"));
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);

        TsAppState &state = TsAppState::instance();
        QTRY_COMPARE_WITH_TIMEOUT(world.router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"), 5000);
        QCOMPARE(state.currentChatId, qint64(41));
        // One stored answer gives one pane.
        QCOMPARE(state.sessionPanes.size(), 1);
        // Asked for again, because returning to the route may have built a new page and left the
        // earlier pointer stale.
        workspace = world.page<MultiPromptWorkspace>();
        QVERIFY(workspace);

        // With no platform selected a send stores nothing.
        state.addToSelectedPlatforms(QStringLiteral("ChatGpt"));
        workspace->promptBar()->field()->setPlainText(QStringLiteral("And then?"));
        awaitTask(workspace->send());
        // send() can end while answers are still coming in, so the rows are read only when no
        // model call is left.
        QTRY_COMPARE_WITH_TIMEOUT(PromptEngine::modelCallsInFlight(), 0, 15000);

        QCOMPARE(state.currentChatId, qint64(41));
        const QList<SqlRow> prompts =
            db().query(QStringLiteral("SELECT id FROM prompts WHERE chat_id = 41 AND prompt_text = 'And then?'"));
        QCOMPARE(prompts.size(), 1);
        const QList<SqlRow> answers = db().query(QStringLiteral("SELECT chat_id, status FROM ai_responses WHERE prompt_id = ?"),
                                                 {prompts.first().value(QStringLiteral("id"))});
        // One platform was asked, so one answer is expected. Its own chat_id is checked as well,
        // since the row holds it separately from its prompt.
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().value(QStringLiteral("chat_id")).toLongLong(), qint64(41));
        QCOMPARE(answers.first().value(QStringLiteral("status")).toString(), QStringLiteral("success"));
    }
};

QTEST_MAIN(TestReopenFromWorkspace)
#include "tst_reopen_from_workspace.moc"
