/*
 * Drives the key management panel with key presses and clicks against a fake cloud that answers
 * function calls and stores documents. A save or revoke goes from the card's button to a cloud
 * function; its outcome lands in the page model, in TsAppState's session key and in a notice, and
 * the tests read it back from the badge, the hint and the recorded requests. The signed-in user,
 * the platform services and the session key are global, so init() sets up the services and user
 * anew and cleanup() takes them down in a fixed order. One further test covers the delayed refresh
 * of the separate ApiInput widget.
 */
#include "app_state.h"
#include "app_timings.h"
#include "auth/auth_util.h"
#include "await_outcome.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "components/api_input/api_input.h"
#include "components/api_key_card/api_key_card.h"
#include "components/key_field/key_field.h"
#include "components/tap_area/tap_area.h"
#include "dialog_support.h"
#include "document_rest_client.h"
#include "fakecloud_fixture.h"
#include "functions_error.h"
#include "log_capture.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "pages/user_profile/sections/key_management_panel.h"
#include "pages/user_profile/user_profile_model.h"
#include "platform_services.h"
#include "screen_shots.h"
#include "shell_fixture.h"
#include "tessel/async_press.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_eye_toggle.h"
#include "test_token_identity.h"

#include <QJsonDocument>
#include <QTest>

namespace typed = fakecloud::typed;

namespace {

const QString kKey = QStringLiteral("rk-v1-0123456789abcdef0123");
const QString kNoKey = QStringLiteral("No Key Set");
// A fixed prefix and eight bullets, with nothing taken from the real key: a session key of
// "vault-v1:abc" gives this same hint.
const QString kMaskedHint = QStringLiteral("rk-v1-") + QString(8, QChar(0x2022));

// Replaces only the user record cached in the app. The users/admin document on the fake server
// keeps its type, so a test can switch roles without any call.
void cacheUserOfType(const QString &accountType)
{
    setCurrentUserRecord(UsersRecord::getDocumentFromData({{QStringLiteral("account_type"), accountType}},
                                                          UsersRecord::referenceFor(QStringLiteral("admin"))));
}

} // namespace

class TestKeyManagementPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<FakeCloudFixture> m_cloud;
    std::unique_ptr<UserProfileModel> m_model;
    std::unique_ptr<QWidget> m_window;
    // The window owns the panel, so this pointer turns null by itself when the window is deleted;
    // the update callback in init() relies on that.
    QPointer<KeyManagementPanel> m_panel;

    // Can be called again within a test: a new window replaces the old one, and the model with its
    // typed text carries over.
    void openPanel()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_panel = new KeyManagementPanel(m_model.get(), m_window.get());
        m_panel->setGeometry(20, 20, 860, 400);
        // Set once the panel exists, so that the model's update callback has a panel to refresh.
        m_model->updatePage([this] { m_model->showKeyManagement = true; });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // This and the two helpers below reach through m_panel, so they need openPanel() first.
    ApiKeyCard &card() { return *m_panel->card(); }
    QLineEdit *keyInput() { return card().keyField()->input(); }
    QString hint() { return keyInput()->placeholderText(); }
    QString notice() { return NoticeBarHost::forContext(m_window.get())->text(); }
    QList<fakecloud::HttpRequest> calls(QByteArrayView name) { return m_cloud->server().requestsTo(name); }

private slots:
    void init()
    {
        m_shell = std::make_unique<ShellFixture>();
        m_cloud = std::make_unique<FakeCloudFixture>();
        QVERIFY(m_cloud->isListening());
        // Identity, documents and functions are all pointed at the fake cloud, which must
        // therefore be listening already, as its base URLs are read here.
        PlatformServices::setIdentity(std::make_unique<TestTokenIdentity>(QStringLiteral("admin")));
        PlatformServices::setDocuments(std::make_unique<DocumentRestClient>(
            m_cloud->documentsBaseUrl(), FakeCloudFixture::projectId(),
            []() -> QCoro::Task<QString> { co_return FakeCloudFixture::testToken(QStringLiteral("admin")); },
            std::chrono::milliseconds(appTimings().accountCallTimeoutMs), std::chrono::milliseconds(50)));
        setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(m_cloud->functionsUrl()));
        // The two documents refer to each other: the user's company_id names co1, and co1 names
        // the user as admin_uid and as a member.
        m_cloud->documents().putDocument(QStringLiteral("users/admin"),
                                         {{QStringLiteral("account_type"), typed::string(QStringLiteral("corp_admin"))},
                                          {QStringLiteral("company_id"), typed::string(QStringLiteral("co1"))}});
        m_cloud->documents().putDocument(
            QStringLiteral("companies/co1"),
            {{QStringLiteral("admin_uid"), typed::string(QStringLiteral("admin"))},
             {QStringLiteral("subscription_status"), typed::string(QStringLiteral("active"))},
             {QStringLiteral("member_uids"), typed::stringList({QStringLiteral("admin")})}});
        cacheUserOfType(QStringLiteral("corp_admin"));
        m_model = createModel<UserProfileModel>(nullptr);
        // The page refreshes its sections when the model changes.
        m_model->setOnUpdate([this] {
            // Updates can arrive while no panel exists, before openPanel() or after a test has
            // deleted the panel.
            if (m_panel)
                m_panel->refresh();
        });
    }
    void cleanup()
    {
        // The panel holds a raw pointer to the model, so the window goes first. The cloud
        // functions and the cached user are dropped before the cloud and shell fixtures are
        // destroyed.
        m_window.reset();
        m_model->dispose();
        m_model.reset();
        setCloudFunctions(nullptr);
        setCurrentUserRecord(std::nullopt);
        m_cloud.reset();
        m_shell.reset();
    }

    void savedKeyIsSentTrimmedAndNeverLogged()
    {
        openPanel();
        QCOMPARE(hint(), kNoKey);
        QVERIFY(!card().badgeShowsKey());
        QCOMPARE(keyInput()->echoMode(), QLineEdit::Password);

        LogCapture log;
        // Two spaces before and three after the key: the request must carry the bare key, while
        // the field keeps the text as typed.
        const QString typed = QStringLiteral("  ") + kKey + QStringLiteral("   ");
        QTest::keyClicks(keyInput(), typed);
        // A second press while the first call runs starts nothing.
        QTest::mouseClick(card().saveButton(), Qt::LeftButton);
        QTest::mouseClick(card().saveButton(), Qt::LeftButton);
        QTRY_COMPARE(notice(), QStringLiteral("OpenRouter Management key updated."));
        // Waiting for the press to end makes the count below final; counted earlier, a second call
        // could still follow unseen.
        QTRY_VERIFY(!isPressRunning(card().saveButton()));
        QCOMPARE(calls("setCompanyProvisioningKey").size(), 1);
        QCOMPARE(calls("setCompanyProvisioningKey").first().jsonBody().value("data").toObject().value("key").toString(),
                 kKey);
        // A second save would have left a second notice waiting behind the first.
        QCOMPARE(NoticeBarHost::forContext(m_window.get())->queuedCount(), 0);
        // An empty text inside the optional means the call ran and had no error to report; an
        // optional without a value means no call was made, as in the cancelled revoke.
        QCOMPARE(m_model->openrouterModel->saveKeyResult, std::optional(QString()));
        QCOMPARE(keyInput()->text(), typed); // the field keeps its text

        // The badge and the hint follow the session key the service handed out.
        const QString sessionKey = TsAppState::instance().sessionKey;
        // The session key looks like a management key but must not be the one that was typed.
        QVERIFY(sessionKey.startsWith(QStringLiteral("rk-v1-")) && sessionKey != kKey);
        QTRY_VERIFY(card().badgeShowsKey());
        QTRY_COMPARE(hint(), kMaskedHint); // the panel's own refresh may come a turn later
        // The company keeps only a vault, which the members' sessions follow.
        const QJsonValue vault = awaitTask(callCloudFunction(QStringLiteral("getMyCompanyVault"), QJsonObject()));
        QVERIFY(!vault.toObject().value(QStringLiteral("encryptedVault")).toString().contains(kKey));
        // The whole stored company document is turned into text, so the raw key would be found in
        // whichever field it sat.
        QVERIFY(!QJsonDocument(*m_cloud->documents().document(QStringLiteral("companies/co1")))
                     .toJson()
                     .contains(kKey.toUtf8()));

        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(kKey), qPrintable(line));
            QVERIFY2(!line.contains(sessionKey), qPrintable(line));
        }
    }

    // callsMade tells where the refusal happens: 0 for empty text or spaces, which are stopped
    // before any request, and 1 for a malformed key, which only the service turns down.
    void refusedSaveShowsItsReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("callsMade");
        QTest::newRow("empty") << ""
                               << "Enter a Management key first." << 0;
        QTest::newRow("spaces") << "   "
                                << "Enter a Management key first." << 0;
        QTest::newRow("malformed") << "rk-v1-short"
                                   << "That is not a valid Management key." << 1;
    }
    void refusedSaveShowsItsReason()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, callsMade);
        // A session key is in place beforehand, so the test can show that a refused save leaves
        // both it and the badge alone.
        TsAppState::instance().sessionKey = QStringLiteral("vault-v1:abc");
        openPanel();
        QVERIFY(card().badgeShowsKey());
        QTest::keyClicks(keyInput(), typed);
        QTest::mouseClick(card().saveButton(), Qt::LeftButton);
        QTRY_COMPARE(notice(), expected);
        QCOMPARE(calls("setCompanyProvisioningKey").size(), callsMade);
        QCOMPARE(TsAppState::instance().sessionKey, QStringLiteral("vault-v1:abc"));
        QVERIFY(card().badgeShowsKey());
    }

    void revokeOnlyWhenConfirmed()
    {
        TsAppState::instance().sessionKey = QStringLiteral("null"); // no key, as the empty text
        openPanel();
        QCOMPARE(hint(), kNoKey);
        QVERIFY(!card().badgeShowsKey());
        TsAppState::instance().sessionKey = QStringLiteral("vault-v1:abc");
        // The session key was assigned directly, so the panel is told to read it again.
        m_panel->refresh();
        QCOMPARE(hint(), kMaskedHint);

        QTest::mouseClick(card().revokeButton(), Qt::LeftButton);
        pressDialogButton(m_window.get(), QStringLiteral("Cancel"));
        QTRY_VERIFY(!openOverlay(m_window.get()));
        // The absence of a call means something only once the press has fully ended; checked
        // sooner, the request might just not have gone out yet.
        QTRY_VERIFY(!isPressRunning(card().revokeButton()));
        QVERIFY(calls("clearCompanyProvisioningKey").isEmpty());
        QVERIFY(!NoticeBarHost::forContext(m_window.get())->isShowing());
        QVERIFY(!m_model->revokeKeyResult);

        QTest::mouseClick(card().revokeButton(), Qt::LeftButton);
        pressDialogButton(m_window.get(), QStringLiteral("Confirm"));
        QTRY_COMPARE(notice(),
                     QStringLiteral("Management key revoked. Team members can't send until you set a new key."));
        QCOMPARE(calls("clearCompanyProvisioningKey").size(), 1);
        QCOMPARE(m_model->revokeKeyResult, std::optional(QString()));
        QCOMPARE(TsAppState::instance().sessionKey, QString());
        QCOMPARE(hint(), kNoKey);
        QVERIFY(!card().badgeShowsKey());
        // A revoked key gives no session key and no vault any more.
        QVERIFY(awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("getDecryptedSessionKey"), QJsonObject()))
                    .error);
        QVERIFY(
            awaitOutcome<FunctionsError>(callCloudFunction(QStringLiteral("getMyCompanyVault"), QJsonObject())).error);
    }

    void panelOnlyForTheAdminUntilClosed()
    {
        cacheUserOfType(QStringLiteral("corp_member"));
        openPanel();
        // The flag is set and the panel is still hidden: it needs both the flag and a cached
        // corp_admin user.
        QVERIFY(m_model->showKeyManagement);
        QVERIFY(!m_panel->isVisible());

        cacheUserOfType(QStringLiteral("corp_admin"));
        m_panel->refresh();
        QVERIFY(m_panel->isVisible());
        QTest::mouseClick(card().keyField()->eye(), Qt::LeftButton);
        QTRY_COMPARE(keyInput()->echoMode(), QLineEdit::Normal);
        QTest::keyClicks(keyInput(), QStringLiteral("typed"));
        QTest::mouseClick(m_panel->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_panel->isVisible());
        QVERIFY(!m_model->showKeyManagement);

        // The typed key stays with the page's model when the panel is made again.
        delete m_panel;
        // Sets showKeyManagement again, which the close button had cleared. Both the text and the
        // revealed state of the field come back, so both live in the model.
        openPanel();
        QCOMPARE(keyInput()->text(), QStringLiteral("typed"));
        QCOMPARE(keyInput()->echoMode(), QLineEdit::Normal);
    }

    // Nothing is compared here: the test passes if the steps run without a crash. cleanup()
    // disposes the same model a second time, so dispose() has to bear being repeated.
    void pageModelReleasedBeforeThePanel()
    {
        // A page disposes its model in its destructor, before Qt deletes its child widgets.
        openPanel();
        QTest::keyClicks(keyInput(), QStringLiteral("typed"));
        m_model->dispose();
        m_model->openrouterModel.reset();
        // An update that changes nothing, made while the panel is still alive but its key model is
        // gone; the next line lets any queued refresh run before the window is deleted.
        TsAppState::instance().update([] {});
        QCoreApplication::processEvents();
        m_window.reset();
    }

    void keyInputRefreshesOnceAfterTyping()
    {
        // A short pause keeps the test quick, yet the five keys below must arrive within it for
        // the count to hold.
        appTimings().keyInputDebounceMs = 50;
        ApiInputModel model;
        ApiInput input(wrapWithModel(&model, [] {}), QString(), QStringLiteral("rk-v1-..."));
        input.show();
        QCOMPARE(input.labelText(), QStringLiteral("Claude"));
        QCOMPARE(input.keyField()->input()->echoMode(), QLineEdit::Password);
        const int before = input.refreshCount();
        QTest::keyClicks(input.keyField()->input(), QStringLiteral("rk-v1"));
        // Still unchanged straight after typing; the five keys then add one refresh between them,
        // not five.
        QCOMPARE(input.refreshCount(), before);
        QTRY_COMPARE(input.refreshCount(), before + 1);
        QVERIFY(!input.isRefreshPending());
        QCOMPARE(model.textController->text(), QStringLiteral("rk-v1"));
        // The input is still alive at this point and is destroyed before the model, as locals go
        // in reverse order.
        model.dispose();
    }

    void screenshots_data() { addScreenShotRows(); }
    void screenshots()
    {
        if (screenShotFolder().isEmpty())
            QSKIP("set ORVANE_SHOTS to a folder to save the key panel's pictures");
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TsAppearance appearance;
        // Dark pictures show a panel with a key, light ones a panel without, so the two looks
        // cover both states.
        TsAppState::instance().sessionKey = dark ? QStringLiteral("vault-v1:abc") : QString();
        openPanel();
        applyScreenShotLook(m_window.get(), language, dark);
        // The window owns this input. At y = 430 it sits just below the panel, which ends at 20 +
        // 400 = 420.
        auto *input = new ApiInput(nullptr, QString(), QStringLiteral("rk-v1-..."), m_window.get());
        input->setGeometry(20, 430, 860, 100);
        input->show();
        if (dark) // light shows the hint of an empty field
            QTest::keyClicks(keyInput(), QStringLiteral("rk-v1-abc"));
        QVERIFY(saveScreenShot(m_window.get(), QStringLiteral("keys"), language, dark));
    }
};

QTEST_MAIN(TestKeyManagementPanel)
#include "tst_key_management_panel.moc"
