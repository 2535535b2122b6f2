#pragma once

#include "fakecloud/documents_service.h"
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/functions_service.h"

#include <memory>

// The loopback document store and callable functions of project "orvane-dev", started
// on a free port. They accept the ID token testToken(uid) for the user uid.
struct CloudServicesFixture
{
    static QString projectId() { return QStringLiteral("orvane-dev"); }
    static QString testToken(const QString &uid) { return QStringLiteral("id-token-") + uid; }
    static QString uidForTestToken(const QByteArray &token);

    // Starts a fresh server; false when it cannot listen.
    bool start();
    void stop();

    QString documentsUrl() const { return server->origin() + QString::fromLatin1(fakecloud::DocumentsService::defaultPrefix()); }
    // The functions address of region "us-central1".
    QString functionsUrl() const;

    std::unique_ptr<fakecloud::FakeCloudServer> server;
    std::shared_ptr<fakecloud::DocumentsService> documents;
    std::shared_ptr<fakecloud::FunctionsService> functions;
};
