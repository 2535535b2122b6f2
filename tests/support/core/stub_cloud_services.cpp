/*
 * Sets up the platform services for tests that need no cloud: a configuration, a scripted identity
 * client and a document client whose reads and writes throw. PlatformServices owns both clients,
 * and the caller gets a reference to the identity client to script it. Clearing drops the
 * configuration and the scripted identity client, but leaves the document client registered.
 */
#include "stub_cloud_services.h"

#include "backend/firebase/firebase_config.h"
#include "document_client.h"
#include "platform_services.h"

namespace {

class FailingDocumentClient : public DocumentClient
{
public:
    // The co_return is not reached, but it makes the function a coroutine, so the error is kept in
    // the task and thrown where the task is awaited, not at the call.
    QCoro::Task<DocumentSnapshot> get(QString) override { throw failure(); co_return {}; }
    QCoro::Task<void> set(QString, DocumentData) override { throw failure(); co_return; }
    QCoro::Task<void> update(QString, DocumentData) override { throw failure(); co_return; }
    QCoro::Task<QString> create(QString, DocumentData) override { throw failure(); co_return {}; }
    std::unique_ptr<DocumentWatch> watch(QString) override { return std::make_unique<DocumentWatch>(); }

private:
    static DocumentError failure()
    {
        return DocumentError(QStringLiteral("unavailable"), QStringLiteral("The stub document service does nothing."));
    }
};

} // namespace

ScriptedIdentityClient &registerStubCloudServices()
{
    AppConfig config;
    config.projectId = QStringLiteral("orvane-test");
    setBundledAppConfig(config);
    auto identity = std::make_unique<ScriptedIdentityClient>();
    identity->announcesRestoredSession = false;
    // Taken before the move; the reference is valid only while PlatformServices keeps this client.
    ScriptedIdentityClient &stub = *identity;
    PlatformServices::setIdentity(std::move(identity));
    PlatformServices::setDocuments(std::make_unique<FailingDocumentClient>());
    return stub;
}

// The cast leaves an identity client of another type in place.
void clearStubCloudServices()
{
    clearBundledAppConfig();
    // A scripted client's pending answers end with it, before the test program ends.
    if (PlatformServices::hasIdentity() && qobject_cast<ScriptedIdentityClient *>(&PlatformServices::identity()))
        PlatformServices::setIdentity(nullptr);
}

BaseAuthUser signedInUser(const QString &uid)
{
    IdentityUser user;
    user.uid = uid;
    user.email = uid + QStringLiteral("@example.com");
    return BaseAuthUser(user);
}
