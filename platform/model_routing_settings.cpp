/*
 * Keeps one settings object for the process and builds each request address from its current base.
 */
#include "model_routing_settings.h"

ModelRoutingSettings &modelRoutingSettings()
{
    static ModelRoutingSettings settings;
    return settings;
}

QUrl modelRoutingUrl(const QString &path)
{
    QUrl url = modelRoutingSettings().baseUrl;
    QString basePath = url.path();
    // A base path "/v1/" with "/models" gives "/v1/models", without a double slash.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}
