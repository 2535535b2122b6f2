/*
 * Fetches the routing service's model list through ApiManager, so a failure before a reply arrives
 * as status -1, not as an exception.
 */
#include "get_open_router_models_call.h"

#include "model_routing_settings.h"

QCoro::Task<ApiCallResponse> GetOpenRouterModelsCall::call()
{
    const QString address = modelRoutingUrl(QStringLiteral("/api/v1/models")).toString(QUrl::FullyEncoded);
    co_return co_await ApiManager::instance().makeApiCall(callName(), ApiCallType::GET, address, {}, {});
}
