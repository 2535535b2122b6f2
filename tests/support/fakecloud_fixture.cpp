/*
 * Runs the fake cloud's services on one loopback server and builds their addresses from its origin
 * and each service's prefix. The services are made in member order, because the callable functions
 * need the documents, and both need the identity service to turn tokens into uids. The constructor
 * then mounts them, listens and points the application's model-routing settings at the server. The
 * destructor gives open requests time to finish before it clears those settings.
 */
#include "fakecloud_fixture.h"

#include "http_call.h"
#include "model_routing_settings.h"

#include <QTest>

FakeCloudFixture::FakeCloudFixture()
    : m_modelRouting(std::make_shared<fakecloud::ModelRoutingService>())
    , m_identity(std::make_shared<fakecloud::IdentityService>())
    , m_documents(std::make_shared<fakecloud::DocumentsService>(projectId(), uidResolver(m_identity)))
    , m_functions(std::make_shared<fakecloud::FunctionsService>(projectId(), m_documents, uidResolver(m_identity)))
    , m_updateFeed(std::make_shared<fakecloud::UpdateFeedService>())
    , m_media(std::make_shared<fakecloud::MediaService>())
{
    m_identity->setMailer({});
    // The lookup holds a plain pointer to the identity service, so it must not be called once the
    // services have gone.
    m_functions->setCallerAccountLookup([identity = m_identity.get()](const QString &uid) { return identity->callerAccount(uid); });
    m_server.mount(fakecloud::ModelRoutingService::defaultPrefix(), m_modelRouting);
    m_server.mount(fakecloud::IdentityService::defaultPrefix(), m_identity);
    m_server.mount(fakecloud::TokenService::defaultPrefix(), std::make_shared<fakecloud::TokenService>(m_identity));
    m_server.mount(fakecloud::DocumentsService::defaultPrefix(), m_documents);
    m_server.mount(fakecloud::FunctionsService::defaultPrefix(), m_functions);
    m_server.mount(fakecloud::UpdateFeedService::defaultPrefix(), m_updateFeed);
    m_billing = fakecloud::installBilling(m_server, m_documents, *m_functions, *m_modelRouting, m_identity);
    m_server.mount(fakecloud::MediaService::defaultPrefix(), m_media);
    m_listening = m_server.listen();
    // The address contains the port the server got, so this must come after listen().
    modelRoutingSettings() = {modelRoutingBaseUrl(), QStringLiteral("http://127.0.0.1/orvane")};
}

// The wait runs the event loop for at most 5 seconds, then goes on whatever is still open. The
// server is a member, so it is still there to answer during the wait.
FakeCloudFixture::~FakeCloudFixture()
{
    // The calls a test left in flight get their answers before the cloud stops, so that no
    // coroutine is left waiting for a reply when the test program ends.
    QTest::qWaitFor([] { return HttpCall::requestsInFlight() == 0; }, 5000);
    modelRoutingSettings() = {};
}

QUrl FakeCloudFixture::modelRoutingBaseUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::ModelRoutingService::defaultPrefix()));
}

// The prefix is testToken() of an empty uid, which keeps both methods in step: "id-token-ann"
// gives "ann". A token without the prefix, or with nothing after it, gives an empty uid.
QString FakeCloudFixture::uidForTestToken(const QByteArray &token)
{
    const QByteArray prefix = testToken(QString()).toUtf8();
    return token.startsWith(prefix) ? QString::fromUtf8(token.mid(prefix.size())) : QString();
}

// Tries the token as a test token first. An empty uid means it is not one, and the identity
// service's resolver decides. The returned function keeps its own copy of that resolver.
fakecloud::UidResolver FakeCloudFixture::uidResolver(std::shared_ptr<const fakecloud::IdentityService> identity)
{
    const fakecloud::UidResolver fromIdentity = fakecloud::identityUidResolver(std::move(identity));
    return [fromIdentity](const QByteArray &idToken) {
        const QString uid = uidForTestToken(idToken);
        return uid.isEmpty() ? fromIdentity(idToken) : uid;
    };
}

QUrl FakeCloudFixture::documentsBaseUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::DocumentsService::defaultPrefix()));
}

// The path ends in "/us-central1-orvane-dev", the region and the project joined by a hyphen.
QUrl FakeCloudFixture::functionsUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::FunctionsService::defaultPrefix())
                + QStringLiteral("/us-central1-") + projectId());
}

QUrl FakeCloudFixture::updatesBaseUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::UpdateFeedService::defaultPrefix()));
}

QUrl FakeCloudFixture::identityBaseUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::IdentityService::defaultPrefix()));
}

QUrl FakeCloudFixture::demoClipUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::MediaService::defaultPrefix()
                                                        + fakecloud::MediaService::clipPath()));
}

QUrl FakeCloudFixture::tokenBaseUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::TokenService::defaultPrefix()));
}
