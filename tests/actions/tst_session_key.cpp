#include "app_state.h"
#include "await_outcome.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/session_key.h"
#include "log_capture.h"
#include "log_categories.h"
#include "workspace_session.h"

#include <QTest>

namespace typed = fakecloud::typed;

namespace {

using Notices = QList<QPair<QString, int>>;

const QString kNoKey = QStringLiteral(
    "Your AI key isn't available right now. If you're on a team, ask your admin to check the team key and billing.");

fakecloud::FunctionsService::CannedReply reply(int status, const QByteArray &body)
{
    fakecloud::FunctionsService::CannedReply canned;
    canned.status = status;
    canned.body = body;
    return canned;
}

const QByteArray kRefused = R"({"error":{"status":"FAILED_PRECONDITION","message":"no"}})";

QJsonObject companyUser()
{
    QJsonObject user = WorkspaceSession::soloUser(0);
    user.insert(QStringLiteral("company_id"), typed::string(QStringLiteral("c1")));
    return user;
}

} // namespace

class TestSessionKey : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceSession> m_session;
    Notices m_notices;

    SessionKeyNotice recorder()
    {
        return [this](const QString &text, int durationMs) { m_notices.append({text, durationMs}); };
    }
    qsizetype callsTo(const char *name) { return m_session->cloud().server().requestsTo(name).size(); }

    // Another user takes the place of this one the moment the cloud receives a call of
    // `name`, before its reply can reach the app; that user's log-in put `nextKey` into
    // the session.
    void changeUserOnCall(const QString &name, const QString &nextKey)
    {
        fakecloud::FakeCloudServer &server = m_session->cloud().server();
        auto changed = std::make_shared<bool>(false);
        connect(&server, &fakecloud::FakeCloudServer::requestReceived, this,
                [name, nextKey, changed](const fakecloud::HttpRequest &request) {
                    if (*changed || !request.path.endsWith(name.toUtf8()))
                        return;
                    *changed = true;
                    TsAppState::instance().resetForUserChange();
                    SQLiteManager::openUserDatabase(QStringLiteral("someone-else"));
                    TsAppState::instance().sessionKey = nextKey;
                });
    }
    QString &key() { return TsAppState::instance().sessionKey; }

private slots:
    void cleanup()
    {
        m_session.reset();
        m_notices.clear();
    }

    // The log-in's vault: the company's when the document names one, else the one in the
    // user's own document; a company vault that cannot be loaded leaves the key alone.
    void theLogInsVault_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QByteArray>("vaultReply"); // empty: the service's own answer
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("failure");
        QJsonObject withVault = WorkspaceSession::soloUser(5);
        withVault.insert(QStringLiteral("encrypted_vault"), typed::string(QStringLiteral("own-vault")));
        QTest::newRow("company") << companyUser() << QByteArray(R"({"result":{"encryptedVault":"company-vault"}})")
                                 << "company-vault" << QString();
        QTest::newRow("company reply without a vault")
            << companyUser() << QByteArray(R"({"result":{}})") << "null" << QString();
        QTest::newRow("company vault refused") << companyUser() << kRefused << "earlier"
                                               << "Couldn't load workspace, please retry.";
        QTest::newRow("individual") << withVault << QByteArray() << "own-vault" << QString();
        QTest::newRow("individual without a vault") << WorkspaceSession::soloUser(5) << QByteArray() << "" << QString();
    }
    void theLogInsVault()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QByteArray, vaultReply);
        QFETCH(QString, failure);
        m_session = std::make_unique<WorkspaceSession>(user);
        if (!vaultReply.isEmpty())
            m_session->cloud().functions().setReply(QStringLiteral("getMyCompanyVault"),
                                                    reply(vaultReply == kRefused ? 400 : 200, vaultReply));
        key() = QStringLiteral("earlier");
        const SessionKeyOutcome outcome = awaitTask(loadSessionVault());
        QTEST(key(), "key");
        QCOMPARE(outcome.result.message(), failure);
        QCOMPARE(outcome.result.ok(), failure.isEmpty());
        QCOMPARE(outcome.calls.companyVault.has_value(), user.contains(QStringLiteral("company_id")));
        QVERIFY(!outcome.calls.mint && !outcome.calls.aiKey && !outcome.userChanged);
        QCOMPARE(callsTo("mintProvisionedKey"), 0);
    }

    // An individual's first key mints once; later keys only ask for the AI key again.
    void anIndividualsKeyIsMintedOnce()
    {
        m_session = std::make_unique<WorkspaceSession>();
        const SessionKeyOutcome first = awaitTask(obtainSessionAiKey(recorder()));
        QVERIFY(first.result);
        QVERIFY(hasSessionKey(key()));
        QVERIFY(!key().startsWith(QStringLiteral("vault")));
        QCOMPARE(m_notices, (Notices{{QStringLiteral("Initializing session..."), 1350}}));
        QCOMPARE(first.calls.mint, std::optional<bool>(true));
        QCOMPARE(first.calls.aiKey, std::optional<bool>(true));
        QVERIFY(!first.calls.companyVault);

        const SessionKeyOutcome second = awaitTask(obtainSessionAiKey(recorder()));
        QVERIFY(second.result);
        QVERIFY(!second.calls.mint);
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(callsTo("mintProvisionedKey"), 1);
        QCOMPARE(callsTo("getDecryptedSessionKey"), 2);
    }

    // A failed mint is told and skips the vault; a failed vault or key call leaves "null",
    // logged by the callable's name, and no key is handed out.
    void failedCallsLeaveNoKey_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<Notices>("notices");
        QTest::newRow("mint") << QJsonObject() << "mintProvisionedKey"
                              << Notices{{QStringLiteral("Unable to initialize session. Please try again."), 2849}};
        QTest::newRow("company vault") << companyUser() << "getMyCompanyVault" << Notices();
        QTest::newRow("AI key") << QJsonObject() << "getDecryptedSessionKey"
                                << Notices{{QStringLiteral("Initializing session..."), 1350}};
    }
    void failedCallsLeaveNoKey()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QString, failing);
        m_session = std::make_unique<WorkspaceSession>(user);
        m_session->cloud().functions().setReply(failing,
                                                reply(500, R"({"error":{"status":"INTERNAL","message":"x"}})"));
        LogCapture log(lcAuth());
        const SessionKeyOutcome outcome = awaitTask(obtainSessionAiKey(recorder()));
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.result.message(), kNoKey);
        QCOMPARE(key(), QStringLiteral("null"));
        QTEST(m_notices, "notices");
        QVERIFY2(log.contains(QStringLiteral("Error calling ") + failing + QStringLiteral(": internal")),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
        QCOMPARE(callsTo("getDecryptedSessionKey"), 1);
        if (failing == QLatin1String("mintProvisionedKey"))
            QCOMPARE(outcome.calls.mint, std::optional<bool>(false));
    }

    // The user changes while a sequence waits for the cloud: the next user's session
    // keeps its empty key, and the sequence says why it wrote nothing.
    void aChangeOfUserWritesNoKey_data()
    {
        QTest::addColumn<bool>("logIn");
        QTest::newRow("log-in") << true;
        QTest::newRow("send") << false;
    }
    void aChangeOfUserWritesNoKey()
    {
        QFETCH(bool, logIn);
        m_session = std::make_unique<WorkspaceSession>();
        QCoro::Task<SessionKeyOutcome> running = logIn ? loadSessionVault() : obtainSessionAiKey(recorder());
        TsAppState::instance().resetForUserChange();
        SQLiteManager::openUserDatabase(QStringLiteral("someone-else"));
        const SessionKeyOutcome outcome = awaitTask(std::move(running));
        QVERIFY(outcome.userChanged);
        QVERIFY(key().isEmpty());
        QVERIFY(m_notices.isEmpty());
    }

    // The company key is saved or revoked, and the user changes while a call of it waits
    // for the cloud: the next user's session keeps its own key, neither emptied nor
    // replaced by the last company's AI key.
    void aChangeOfUserKeepsTheCompanyKeyOut_data()
    {
        QTest::addColumn<bool>("revoke");
        QTest::addColumn<QString>("changeAt");
        QTest::newRow("saving") << false << "setCompanyProvisioningKey";
        QTest::newRow("refilling") << false << "getDecryptedSessionKey";
        QTest::newRow("revoking") << true << "clearCompanyProvisioningKey";
    }
    void aChangeOfUserKeepsTheCompanyKeyOut()
    {
        QFETCH(bool, revoke);
        QFETCH(QString, changeAt);
        m_session = std::make_unique<WorkspaceSession>(companyUser());
        fakecloud::FunctionsService &functions = m_session->cloud().functions();
        const QJsonObject ok{{QStringLiteral("ok"), true}};
        functions.setResult(QStringLiteral("setCompanyProvisioningKey"), ok);
        functions.setResult(QStringLiteral("clearCompanyProvisioningKey"), ok);
        functions.setResult(QStringLiteral("getDecryptedSessionKey"),
                            QJsonObject{{QStringLiteral("apiKey"), QStringLiteral("last-company-ai-key")}});
        key() = QStringLiteral("last-company-vault");
        const QString nextKey = QStringLiteral("next-users-vault");
        changeUserOnCall(changeAt, nextKey);

        QCoro::Task<QString> call = revoke ? callClearCompanyProvisioningKey()
                                           : callSetCompanyProvisioningKey(QStringLiteral("rk-v1-new"));
        QCOMPARE(awaitTask(std::move(call)), QString()); // the cloud did what it was asked
        QCOMPARE(callsTo(changeAt.toUtf8().constData()), 1);
        QCOMPARE(key(), nextKey);
        if (changeAt == QLatin1String("setCompanyProvisioningKey"))
            QCOMPARE(callsTo("getDecryptedSessionKey"), 0); // no key is asked for the next user's session
    }
};

QTEST_GUILESS_MAIN(TestSessionKey)
#include "tst_session_key.moc"
