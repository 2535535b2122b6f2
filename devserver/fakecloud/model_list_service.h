#pragma once

#include "fake_cloud_server.h"
#include "model_routing_service.h"

#include <QJsonArray>
#include <functional>

namespace fakecloud {

// The routing service's public model list: GET "/api/v1/models" gives {"data": [...]}
// with the demo models (demo_models.h: every vendor slot of the app, an image and an
// audio model). A test may replace the reply.
class ModelListService : public FakeService
{
public:
    using Reply = std::function<ReplyScript(const HttpRequest &request)>;

    // Mounted beside the chat service, under the same routing prefix.
    static QByteArray defaultPrefix() { return ModelRoutingService::defaultPrefix() + "/api/v1/models"; }
    static QJsonArray demoModels();

    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;

    void setReply(Reply reply) { m_reply = std::move(reply); }

private:
    Reply m_reply;
};

} // namespace fakecloud
