#include "app_state.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/prompt_engine/model_call.h"
#include "file_picker.h"
#include "log_capture.h"
#include "log_categories.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_model.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"
#include "pages/multi_prompt_workspace/prompt_bar.h"
#include "platform_services.h"
#include "task_end.h"
#include "tessel/notice_bar.h"
#include "workspace_session.h"

#include <QJsonArray>
#include <QTest>

namespace typed = fakecloud::typed;

namespace {

class OneFilePicker : public FilePicker
{
public:
    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles() override
    {
        co_return QList<PickedFile>{{QStringLiteral("notes.txt"), QByteArray("attached words")}};
    }
};

QString shownNotice(QWidget *page)
{
    NoticeBarHost *host = NoticeBarHost::forContext(page);
    return host && host->isShowing() ? host->text() : QString();
}

// Every notice shown or waiting, oldest first; the bar is left empty.
QStringList takeNotices(QWidget *page)
{
    QStringList texts;
    NoticeBarHost *host = NoticeBarHost::forContext(page);
    while (host->isShowing()) {
        texts.append(host->text());
        host->hideNotice();
    }
    return texts;
}

// Waits for the notice to show, passing over those queued before it.
bool noticeShows(QWidget *page, const QString &text)
{
    NoticeBarHost *host = NoticeBarHost::forContext(page);
    return host
        && QTest::qWaitFor(
               [host, &text] {
                   if (host->isShowing() && host->text() == text)
                       return true;
                   if (host->isShowing())
                       host->hideNotice();
                   return false;
               },
               5000);
}

// Ends the program's tasks when the object it watches is first shown.
class EndAtShow : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !TaskEnd::reached())
            TaskEnd::reach();
        return false;
    }
};

qint64 promptRows()
{
    return SQLiteManager::database().query(QStringLiteral("SELECT id FROM prompts;"), {}).size();
}

void type(MultiPromptWorkspace &page, const QString &text)
{
    page.promptBar()->field()->setPlainText(text);
}

} // namespace

class TestSendAction : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceSession> m_session;
    std::unique_ptr<MultiPromptWorkspace> m_page;

    void start(const QJsonObject &user = {})
    {
        m_session = std::make_unique<WorkspaceSession>(user);
        QVERIFY(m_session->isSignedIn());
        m_page = std::make_unique<MultiPromptWorkspace>();
        m_page->resize(1280, 800);
        m_page->show(); // notices need a shown window
    }

private slots:
    void cleanup()
    {
        TaskEnd::resetForTesting();
        QTRY_COMPARE_WITH_TIMEOUT(PromptEngine::modelCallsInFlight(), 0, 15000);
        m_page.reset();
        m_session.reset();
    }

    void theRoadFromPromptToFilledPanes()
    {
        start();
        PlatformServices::setFilePicker(std::make_unique<OneFilePicker>());
        TsAppState &state = TsAppState::instance();
        state.addToSelectedPlatforms(QStringLiteral("Claude"));
        state.addToSelectedPlatforms(QStringLiteral("ChatGpt"));
        awaitTask(m_page->attachFiles());
        QCOMPARE(m_page->model().uploadedFilePath.size(), 1);
        type(*m_page, QStringLiteral("Compare these two"));

        awaitTask(m_page->send());

        QCOMPARE(m_page->model().sendStatus, QStringLiteral("idle"));
        QVERIFY(m_page->model().uploadedFilePath.isEmpty());
        QVERIFY(m_page->promptBar()->field()->toPlainText().isEmpty());
        QVERIFY(state.currentChatId != 0);
        QVERIFY(state.currentPromptId != 0);
        QCOMPARE(state.sessionPanes.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(PromptEngine::modelCallsInFlight(), 0, 15000);
        for (const QJsonObject &pane : state.sessionPanes) {
            QCOMPARE(pane.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
            const QString answer = pane.value(QStringLiteral("exchanges")).toArray().last().toString();
            QVERIFY2(answer.contains(QStringLiteral("Compare these two")), qPrintable(answer)); // the demo echoes
        }
        const QList<SqlRow> prompts = SQLiteManager::database().query(
            QStringLiteral("SELECT chat_id, prompt_text, media_paths FROM prompts WHERE id = ?;"),
            {state.currentPromptId});
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().value(QStringLiteral("chat_id")).toLongLong(), state.currentChatId);
        QCOMPARE(prompts.first().value(QStringLiteral("prompt_text")).toString(), QStringLiteral("Compare these two"));
        QVERIFY(prompts.first().value(QStringLiteral("media_paths")).toString().endsWith(QStringLiteral("notes.txt")));
        const QList<SqlRow> answers = SQLiteManager::database().query(
            QStringLiteral("SELECT status FROM ai_responses WHERE prompt_id = ?;"), {state.currentPromptId});
        QCOMPARE(answers.size(), 2);
        for (const SqlRow &row : answers)
            QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("success"));

        // The second prompt of the session goes into the same chat with the key fetched again.
        const qint64 chatId = state.currentChatId;
        type(*m_page, QStringLiteral("And once more"));
        awaitTask(m_page->send());
        QCOMPARE(state.currentChatId, chatId);
        QCOMPARE(promptRows(), 2);
    }

    // Whenever nothing is sent, the typed prompt and the attachments stay as they were and
    // nothing is stored: refused for balance or for want of a key, or no model to ask.
    void nothingSentKeepsThePrompt_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<QString>("notice");
        QJsonObject broke = WorkspaceSession::soloUser(0);
        QJsonObject companyBroke = broke;
        companyBroke.insert(QStringLiteral("company_id"), typed::string(QStringLiteral("co-without-key")));
        const QStringList claude{QStringLiteral("Claude")};
        QTest::newRow("balance 0, no company")
            << broke << claude << false
            << QStringLiteral("Insufficient balance. Please add credits in your settings to submit prompts.");
        // A company user passes the balance test whatever the balance; here no key comes back.
        QTest::newRow("company user at balance 0")
            << companyBroke << claude << false
            << QStringLiteral("Your AI key isn't available right now. If you're on a team, ask your admin to check the "
                              "team key and billing.");
        QTest::newRow("no tile on") << QJsonObject() << QStringList() << false << QString();
        // None of the chosen models keeps no data.
        QTest::newRow("privacy mode leaves none") << QJsonObject() << claude << true << QString();
    }
    void nothingSentKeepsThePrompt()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QStringList, tiles);
        QFETCH(bool, privacy);
        QFETCH(QString, notice);
        start(user);
        TsAppState &state = TsAppState::instance();
        for (const QString &tile : tiles)
            state.addToSelectedPlatforms(tile);
        state.setIsPrivacyModeEnabled(privacy);
        PlatformServices::setFilePicker(std::make_unique<OneFilePicker>());
        awaitTask(m_page->attachFiles());
        const QList<TsUploadedFile> attached = m_page->model().uploadedFilePath;
        type(*m_page, QStringLiteral("kept words"));
        awaitTask(m_page->send());
        if (!notice.isEmpty())
            QVERIFY(noticeShows(m_page.get(), notice));
        QCOMPARE(m_page->model().sendStatus, QStringLiteral("idle"));
        QCOMPARE(m_page->promptBar()->field()->toPlainText(), QStringLiteral("kept words"));
        QCOMPARE(m_page->model().uploadedFilePath, attached);
        QCOMPARE(state.currentChatId, 0);
        QCOMPARE(promptRows(), 0);
        QVERIFY(state.sessionPanes.isEmpty());
    }

    // After a failed key call the key is "null": the next send asks for the key again but
    // fetches no vault, so no second key is minted with the whole balance.
    void aFailedKeyCallIsRetriedWithoutMintingAgain()
    {
        start();
        TsAppState::instance().addToSelectedPlatforms(QStringLiteral("Claude"));
        fakecloud::FunctionsService::CannedReply failure;
        failure.status = 500;
        failure.body = R"({"error":{"status":"INTERNAL","message":"x"}})";
        m_session->cloud().functions().setReply(QStringLiteral("getDecryptedSessionKey"), failure);
        type(*m_page, QStringLiteral("first"));
        awaitTask(m_page->send());
        QCOMPARE(TsAppState::instance().sessionKey, QStringLiteral("null"));
        QCOMPARE(m_session->cloud().server().requestsTo("mintProvisionedKey").size(), 1);
        m_session->cloud().functions().clearReplies();
        type(*m_page, QStringLiteral("second"));
        awaitTask(m_page->send());
        QCOMPARE(m_session->cloud().server().requestsTo("mintProvisionedKey").size(), 1);
        QCOMPARE(m_session->cloud().server().requestsTo("getDecryptedSessionKey").size(), 2);
        QCOMPARE(promptRows(), 1);
    }

    // Files attached while a send launches its requests stay for the next send; only the
    // files the send took leave the bar.
    void filesAttachedDuringASendStay()
    {
        start();
        TsAppState &state = TsAppState::instance();
        state.addToSelectedPlatforms(QStringLiteral("Claude"));
        state.addToSelectedPlatforms(QStringLiteral("ChatGpt"));
        PlatformServices::setFilePicker(std::make_unique<OneFilePicker>());
        awaitTask(m_page->attachFiles());
        const TsUploadedFile late = TsUploadedFile::fromBytes(QStringLiteral("late.txt"), "dropped late");
        // Dropped once the send has copied its attachments and stored the prompt, while it
        // launches the requests.
        QMetaObject::Connection dropper = connect(&state, &TsAppState::changed, this, [this, late] {
            if (promptRows() > 0 && !m_page->model().uploadedFilePath.contains(late))
                m_page->model().uploadedFilePath.append(late);
        });
        type(*m_page, QStringLiteral("with one file"));
        awaitTask(m_page->send());
        disconnect(dropper);
        QCOMPARE(m_page->model().uploadedFilePath, QList<TsUploadedFile>{late});
        const QString stored = SQLiteManager::database()
                                   .query(QStringLiteral("SELECT media_paths FROM prompts;"), {})
                                   .first()
                                   .value(QStringLiteral("media_paths"))
                                   .toString();
        QVERIFY2(stored.endsWith(QStringLiteral("notes.txt")) && !stored.contains(QStringLiteral("late")),
                 qPrintable(stored));
    }

    void emptyPromptAndSecondTapDoNothing()
    {
        start();
        TsAppState::instance().addToSelectedPlatforms(QStringLiteral("Claude"));
        awaitTask(m_page->send());
        QCOMPARE(m_page->model().sendStatus, QStringLiteral("idle"));
        QVERIFY(shownNotice(m_page.get()).isEmpty());

        type(*m_page, QStringLiteral("   "));
        QCoro::Task<> first = m_page->send();
        QCOMPARE(m_page->model().sendStatus, QStringLiteral("thinking"));
        type(*m_page, QStringLiteral("tapped again"));
        awaitTask(m_page->send());
        QCOMPARE(m_page->promptBar()->field()->toPlainText(), QStringLiteral("tapped again"));
        awaitTask(std::move(first));
        QCOMPARE(promptRows(), 1);
        const QList<SqlRow> rows = SQLiteManager::database().query(QStringLiteral("SELECT prompt_text FROM prompts;"),
                                                                   {});
        QCOMPARE(rows.first().value(QStringLiteral("prompt_text")).toString(), QStringLiteral("   "));
    }

    // The user changes while the send mints and loads the key: the next user's session
    // starts without the last user's vault or key, and nothing is stored.
    void aChangeOfUserDuringTheKeyCallStoresNothing()
    {
        start();
        type(*m_page, QStringLiteral("belongs to the first user"));
        QCoro::Task<> send = m_page->send();
        TsAppState::instance().resetForUserChange();
        SQLiteManager::openUserDatabase(QStringLiteral("someone-else"));
        awaitTask(std::move(send));
        QCOMPARE(m_session->cloud().server().requestsTo("mintProvisionedKey").size(), 1);
        QCOMPARE(m_page->model().sendStatus, QStringLiteral("idle"));
        QCOMPARE(TsAppState::instance().sessionKey, QString());
        QCOMPARE(TsAppState::instance().currentChatId, 0);
        QCOMPARE(promptRows(), 0);
    }

    void anUnexpectedFailureGivesThePromptBack()
    {
        start();
        TsAppState::instance().addToSelectedPlatforms(QStringLiteral("Claude"));
        PlatformServices::setFilePicker(std::make_unique<OneFilePicker>());
        awaitTask(m_page->attachFiles());
        type(*m_page, QStringLiteral("keep me"));
        QCoro::Task<> send = m_page->send();
        SQLiteManager::closeDatabase(); // the chat insert fails
        awaitTask(std::move(send));
        QCOMPARE(m_page->model().sendStatus, QStringLiteral("idle"));
        QCOMPARE(m_page->promptBar()->field()->toPlainText(), QStringLiteral("keep me"));
        QCOMPARE(m_page->model().uploadedFilePath.size(), 1);
        QVERIFY(noticeShows(m_page.get(), QStringLiteral("Sending failed. Please try again.")));
        QCOMPARE(TsAppState::instance().currentChatId, 0);
    }

    // The program ends while the send obtains the key: while a company's vault call waits
    // (the call fails, and the send refuses for want of a key), or as an individual's key
    // has been minted and the vault is to be read (the read throws). Either way nothing was
    // sent and the prompt is back in the field, but the send failed at nothing: no notice,
    // and no failure in its log.
    void aSendCutShortAtExitIsNoFailure_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<bool>("atTheMintNotice"); // else at once
        QTest::addColumn<QStringList>("notices");  // those shown before the end
        QJsonObject company = WorkspaceSession::soloUser(10);
        company.insert(QStringLiteral("company_id"), typed::string(QStringLiteral("co-1")));
        QTest::newRow("the vault call gives up") << company << false << QStringList();
        QTest::newRow("the vault read gives up")
            << WorkspaceSession::soloUser(10) << true << QStringList{QStringLiteral("Initializing session...")};
    }
    void aSendCutShortAtExitIsNoFailure()
    {
        QFETCH(QJsonObject, user);
        QFETCH(bool, atTheMintNotice);
        QFETCH(QStringList, notices);
        start(user);
        TsAppState::instance().addToSelectedPlatforms(QStringLiteral("Claude"));
        type(*m_page, QStringLiteral("cut short"));
        EndAtShow endAtTheMintNotice;
        if (atTheMintNotice)
            NoticeBarHost::forContext(m_page.get())->installEventFilter(&endAtTheMintNotice);
        LogCapture log(lcEngine());
        QCoro::Task<> send = m_page->send();
        if (!atTheMintNotice)
            TaskEnd::reach();
        awaitTask(std::move(send));
        QVERIFY(TaskEnd::reached());
        QCOMPARE(m_page->model().sendStatus, QStringLiteral("idle"));
        QCOMPARE(m_page->promptBar()->field()->toPlainText(), QStringLiteral("cut short"));
        QCoreApplication::processEvents();
        QCOMPARE(takeNotices(m_page.get()), notices);
        QVERIFY2(log.lines().filter(QStringLiteral("failed")).isEmpty(), qPrintable(log.lines().join('\n')));
    }

    void theScreenClosedMidSendStillSends()
    {
        start();
        TsAppState::instance().addToSelectedPlatforms(QStringLiteral("Claude"));
        type(*m_page, QStringLiteral("closing"));
        QCoro::Task<> send = m_page->send();
        m_page.reset();
        awaitTask(std::move(send));
        QCOMPARE(promptRows(), 1);
        QCOMPARE(TsAppState::instance().sessionPanes.size(), 1);
    }
};

QTEST_MAIN(TestSendAction)
#include "tst_send_action.moc"
