/*
 * Brings up a signed-in user on the fake cloud in the order the parts need each other: timings,
 * folders, cloud, the user's document, the clients, the application state, the database and the
 * user streams. The constructor then waits for the user's record before it opens that user's own
 * database. The destructor resets the sign-in state first and puts the global state and timings
 * back to their defaults last.
 */
#include "workspace_session.h"

#include "app_state.h"
#include "app_timings.h"
#include "auth/auth_user_streams.h"
#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/sqlite/sqlite_manager.h"
#include "document_rest_client.h"
#include "fakecloud/billing_cloud.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "platform_services.h"

#include <QTest>

namespace typed = fakecloud::typed;

QJsonObject WorkspaceSession::soloUser(double balance)
{
    return {{QStringLiteral("uid"), typed::string(uid())},
            {QStringLiteral("email"), typed::string(QStringLiteral("demo@orvane.test"))},
            {QStringLiteral("account_type"), typed::string(QStringLiteral("orvane_solo"))},
            {QStringLiteral("balance"), typed::real(balance)}};
}

WorkspaceSession::WorkspaceSession(const QJsonObject &userFields)
{
    appTimings() = AppTimings();
    appTimings().noUserEventHoldMs = 10;
    appTimings().launchGapMs = 5;
    m_env = std::make_unique<TestEnvironment>();
    m_cloud = std::make_unique<FakeCloudFixture>();
    fakecloud::enableKeyChecking(m_cloud->billing(), m_cloud->modelRouting());
    // An empty object counts as no fields given, so it gets the solo user with a balance of 10.
    m_cloud->documents().putDocument(QStringLiteral("users/") + uid(), userFields.isEmpty() ? soloUser(10) : userFields);
    PlatformServices::setIdentity(std::make_unique<TestTokenIdentity>(uid()));
    PlatformServices::setDocuments(std::make_unique<DocumentRestClient>(
        m_cloud->documentsBaseUrl(), FakeCloudFixture::projectId(), []() -> QCoro::Task<QString> {
            // The uid is looked up each time a token is asked for, so the token follows the user
            // signed in at that moment.
            co_return FakeCloudFixture::testToken(PlatformServices::identity().currentUser().value_or(IdentityUser{}).uid);
        },
        std::chrono::milliseconds(30000), std::chrono::milliseconds(50)));
    setCloudFunctions(std::make_shared<WindowsFirebaseFunctions>(m_cloud->functionsUrl()));
    TsAppState::instance().resetToDefaultsForTesting();
    TsAppState::instance().initializePersistedState();
    SQLiteManager::initialize();
    startAuthUserStreams();
    // On a timeout the macro records a failure and returns from the constructor, so the user's
    // database is not opened; isSignedIn() lets a test check for that.
    QTRY_VERIFY_WITH_TIMEOUT(loggedIn() && currentUserRecord().has_value(), 5000);
    SQLiteManager::openUserDatabase(uid());
}

WorkspaceSession::~WorkspaceSession()
{
    resetAuthForTesting();
    SQLiteManager::closeDatabase();
    setCloudFunctions(nullptr);
    // The cloud's destructor waits for requests in flight, so it must run while the clients are
    // still registered; ending m_env resets PlatformServices.
    m_cloud.reset();
    m_env.reset();
    TsAppState::instance().resetToDefaultsForTesting();
    appTimings() = AppTimings();
}

bool WorkspaceSession::isSignedIn() const
{
    return loggedIn() && currentUserRecord().has_value();
}
