#pragma once

#include "custom_code/actions/prompt_engine/event_stream_parser.h"
#include "fakecloud/fake_cloud_server.h"
#include "fakecloud/identity_service.h"
#include "fakecloud/model_routing_service.h"

#include <QUrl>

#include <memory>

// A fake cloud on a free loopback port with the model-routing and identity services
// mounted (the identity service takes any client key and sends its e-mails nowhere),
// and the application's model-routing settings pointed at it for the fixture's lifetime.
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

private:
    fakecloud::FakeCloudServer m_server;
    std::shared_ptr<fakecloud::ModelRoutingService> m_modelRouting;
    std::shared_ptr<fakecloud::IdentityService> m_identity;
    bool m_listening = false;
};

// What the app's event-stream parser makes of a whole stream.
_StreamResult parseEventStream(const QByteArray &stream);
