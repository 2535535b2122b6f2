#pragma once

#include "fakecloud/documents_service.h"
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/functions_service.h"
#include "fakecloud/model_routing_service.h"

#include <QUrl>

#include <memory>

// A fake cloud on a free loopback port with the model-routing service mounted, and the
// application's model-routing settings pointed at it for the fixture's lifetime. The
// document store and the callable functions of project projectId() are mounted too;
// they accept the ID token testToken(uid) for the user uid.
class FakeCloudFixture
{
public:
    FakeCloudFixture();
    ~FakeCloudFixture();

    bool isListening() const { return m_listening; }
    fakecloud::FakeCloudServer &server() { return m_server; }
    fakecloud::ModelRoutingService &modelRouting() { return *m_modelRouting; }
    QUrl modelRoutingBaseUrl() const;

    static QString projectId() { return QStringLiteral("orvane-dev"); }
    static QString testToken(const QString &uid) { return QStringLiteral("id-token-") + uid; }
    static QString uidForTestToken(const QByteArray &token);
    fakecloud::DocumentsService &documents() { return *m_documents; }
    fakecloud::FunctionsService &functions() { return *m_functions; }
    QUrl documentsBaseUrl() const;
    // The functions address of region "us-central1".
    QUrl functionsUrl() const;

private:
    fakecloud::FakeCloudServer m_server;
    std::shared_ptr<fakecloud::ModelRoutingService> m_modelRouting;
    std::shared_ptr<fakecloud::DocumentsService> m_documents;
    std::shared_ptr<fakecloud::FunctionsService> m_functions;
    bool m_listening = false;
};
