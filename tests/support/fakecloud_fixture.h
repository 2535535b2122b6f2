#pragma once

#include "fakecloud/billing_cloud.h"
#include "fakecloud/documents_service.h"
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/functions_service.h"
#include "fakecloud/identity_service.h"
#include "fakecloud/media_service.h"
#include "fakecloud/model_routing_service.h"
#include "fakecloud/update_feed_service.h"

#include <QUrl>

#include <memory>

// A fake cloud on a free loopback port with the model-routing and identity services
// mounted (the identity service takes any client key and sends its e-mails nowhere),
// and the application's model-routing settings pointed at it for the fixture's lifetime.
// The document store and the callable functions of project projectId() are mounted
// too; they accept the identity service's ID tokens and testToken(uid) for the user uid.
class FakeCloudFixture
{
public:
    FakeCloudFixture();
    ~FakeCloudFixture();

    bool isListening() const { return m_listening; }
    fakecloud::FakeCloudServer &server() { return m_server; }
    fakecloud::ModelRoutingService &modelRouting() { return *m_modelRouting; }
    QUrl modelRoutingBaseUrl() const;
    fakecloud::IdentityService &identity() { return *m_identity; }
    QUrl identityBaseUrl() const;
    QUrl tokenBaseUrl() const;

    static QString projectId() { return QStringLiteral("orvane-dev"); }
    static QString testToken(const QString &uid) { return QStringLiteral("id-token-") + uid; }
    static QString uidForTestToken(const QByteArray &token);
    fakecloud::DocumentsService &documents() { return *m_documents; }
    fakecloud::FunctionsService &functions() { return *m_functions; }
    QUrl documentsBaseUrl() const;
    // The functions address of region "us-central1".
    QUrl functionsUrl() const;
    // The billing and company callables with their checkout pages and shared state.
    fakecloud::BillingCloud &billing() { return m_billing; }
    fakecloud::UpdateFeedService &updateFeed() { return *m_updateFeed; }
    // The configured form of the update address (ends in "/updates").
    QUrl updatesBaseUrl() const;
    fakecloud::MediaService &media() { return *m_media; }
    // The address of the demo clip.
    QUrl demoClipUrl() const;

private:
    static fakecloud::UidResolver uidResolver(std::shared_ptr<const fakecloud::IdentityService> identity);

    fakecloud::FakeCloudServer m_server;
    std::shared_ptr<fakecloud::ModelRoutingService> m_modelRouting;
    std::shared_ptr<fakecloud::IdentityService> m_identity;
    std::shared_ptr<fakecloud::DocumentsService> m_documents;
    std::shared_ptr<fakecloud::FunctionsService> m_functions;
    std::shared_ptr<fakecloud::UpdateFeedService> m_updateFeed;
    fakecloud::BillingCloud m_billing;
    std::shared_ptr<fakecloud::MediaService> m_media;
    bool m_listening = false;
};
