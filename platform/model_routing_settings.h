#pragma once

#include <QString>
#include <QUrl>

// Where the model-routing service lives and how the application introduces itself to
// it. Start-up fills it from the bundled configuration; tests point it at the fake.
struct ModelRoutingSettings
{
    QUrl baseUrl;          // e.g. https://host/prefix; API paths are appended to it
    QString appWebAddress; // sent as "HTTP-Referer"
};

ModelRoutingSettings &modelRoutingSettings();

// `path` (starting with "/") appended to the base address's path.
QUrl modelRoutingUrl(const QString &path);
