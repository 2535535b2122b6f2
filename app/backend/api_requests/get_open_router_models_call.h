#pragma once

#include "backend/api_requests/api_manager.h"

// GET of the routing service's public model list ("/api/v1/models" below its base
// address); no credentials and no parameters are sent. On success the catalogue is the
// list at "$.data" of the JSON body.
struct GetOpenRouterModelsCall
{
    static QString callName() { return QStringLiteral("GetOpenRouterModels"); }
    static QCoro::Task<ApiCallResponse> call();
};
