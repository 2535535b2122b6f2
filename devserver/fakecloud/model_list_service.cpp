/*
 * Answers GET on the mount path itself with the demo catalogue as JSON, or with whatever a test's
 * replacement returns.
 */
#include "model_list_service.h"

#include "demo_models.h"

#include <QJsonObject>

namespace fakecloud {

QJsonArray ModelListService::demoModels()
{
    return DemoModels().catalogue();
}

ReplyScript ModelListService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    if (!subPath.isEmpty())
        return ReplyScript::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("Not found")}});
    if (request.method != "GET")
        return ReplyScript::json(405, QJsonObject{{QStringLiteral("error"), QStringLiteral("Method not allowed")}});
    // Reached after the path and method checks, so a replacement sees just GET requests for the
    // list.
    if (m_reply)
        return m_reply(request);
    return ReplyScript::json(200, QJsonObject{{QStringLiteral("data"), demoModels()}});
}

} // namespace fakecloud
