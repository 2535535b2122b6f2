/*
 * Runs the fake document and callable services on one server for tests. Both are given
 * uidForTestToken() to turn a token into a uid, and the callables work on the same document store.
 * start() must come before functionsUrl(), which reads the server's origin.
 */
#include "cloud_services_fixture.h"

QString CloudServicesFixture::uidForTestToken(const QByteArray &token)
{
    // The token made for an empty uid serves as the prefix; whatever follows it in a longer token
    // is the uid.
    const QByteArray prefix = testToken(QString()).toUtf8();
    return token.startsWith(prefix) ? QString::fromUtf8(token.mid(prefix.size())) : QString();
}

bool CloudServicesFixture::start()
{
    server = std::make_unique<fakecloud::FakeCloudServer>();
    documents = std::make_shared<fakecloud::DocumentsService>(projectId(), &uidForTestToken);
    functions = std::make_shared<fakecloud::FunctionsService>(projectId(), documents, &uidForTestToken);
    server->mount(fakecloud::DocumentsService::defaultPrefix(), documents);
    server->mount(fakecloud::FunctionsService::defaultPrefix(), functions);
    return server->listen();
}

void CloudServicesFixture::stop()
{
    // The server goes before the services mounted on it.
    server.reset();
    functions.reset();
    documents.reset();
}

QString CloudServicesFixture::functionsUrl() const
{
    return server->origin() + QString::fromLatin1(fakecloud::FunctionsService::defaultPrefix()) + "/us-central1-"
        + projectId();
}
