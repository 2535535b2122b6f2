#include "fakecloud_fixture.h"

#include "custom_code/actions/prompt_engine/model_routing_settings.h"

FakeCloudFixture::FakeCloudFixture()
    : m_modelRouting(std::make_shared<fakecloud::ModelRoutingService>())
    , m_identity(std::make_shared<fakecloud::IdentityService>())
{
    m_identity->setMailer({});
    m_server.mount(fakecloud::ModelRoutingService::defaultPrefix(), m_modelRouting);
    m_server.mount(fakecloud::IdentityService::defaultPrefix(), m_identity);
    m_listening = m_server.listen();
    modelRoutingSettings() = {modelRoutingBaseUrl(), QStringLiteral("http://127.0.0.1/orvane")};
}

FakeCloudFixture::~FakeCloudFixture()
{
    modelRoutingSettings() = {};
}

QUrl FakeCloudFixture::modelRoutingBaseUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::ModelRoutingService::defaultPrefix()));
}

QUrl FakeCloudFixture::identityBaseUrl() const
{
    return QUrl(m_server.origin() + QString::fromLatin1(fakecloud::IdentityService::defaultPrefix()));
}

_StreamResult parseEventStream(const QByteArray &stream)
{
    EventStreamParser parser;
    parser.feed(stream);
    parser.finish();
    return parser.takeResult();
}
