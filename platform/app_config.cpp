#include "app_config.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Only https is allowed, except towards this machine.
std::optional<QString> readServiceUrl(const QJsonObject &services, const QString &key, QUrl &out)
{
    const QJsonValue value = services.value(key);
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return QStringLiteral("\"services.%1\" is missing or not a text").arg(key);
    const QUrl url(value.toString().trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"services.%1\" is not a valid address").arg(key);
    if (!isPermittedServiceUrl(url))
        return QStringLiteral("\"services.%1\" must use https (plain http is allowed only on this machine)")
            .arg(key);
    out = url;
    return std::nullopt;
}

} // namespace

bool isPermittedServiceUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

AppConfigResult parseAppConfig(const QByteArray &json, const QString &filePath)
{
    auto fail = [&](const QString &why) {
        return AppConfigResult{std::nullopt,
                               QStringLiteral("The configuration file %1 is invalid: %2.").arg(filePath, why)};
    };
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!doc.isObject())
        return fail(QStringLiteral("the top level is not an object"));
    const QJsonObject root = doc.object();

    AppConfig config;
    const QJsonObject project = root.value(QStringLiteral("project")).toObject();
    config.projectId = project.value(QStringLiteral("projectId")).toString();
    config.apiKey = project.value(QStringLiteral("apiKey")).toString();
    config.functionsRegion = project.value(QStringLiteral("functionsRegion")).toString(QStringLiteral("us-central1"));
    if (config.projectId.isEmpty())
        return fail(QStringLiteral("\"project.projectId\" is missing"));
    if (config.apiKey.isEmpty())
        return fail(QStringLiteral("\"project.apiKey\" is missing"));

    const QJsonObject services = root.value(QStringLiteral("services")).toObject();
    const struct
    {
        const char *key;
        QUrl *target;
    } entries[] = {
        {"identity", &config.identityBaseUrl},
        {"documents", &config.documentsBaseUrl},
        {"functions", &config.functionsBaseUrl},
        {"modelRouting", &config.modelRoutingBaseUrl},
        {"updates", &config.updatesBaseUrl},
        {"makerWebsite", &config.makerWebsiteUrl},
    };
    for (const auto &entry : entries) {
        if (auto error = readServiceUrl(services, QString::fromLatin1(entry.key), *entry.target))
            return fail(*error);
    }
    return AppConfigResult{config, QString()};
}

AppConfigResult loadAppConfig(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists())
        return AppConfigResult{std::nullopt,
                               QStringLiteral("The configuration file %1 was not found.").arg(filePath)};
    if (!file.open(QIODevice::ReadOnly))
        return AppConfigResult{std::nullopt, QStringLiteral("The configuration file %1 could not be read: %2.")
                                                 .arg(filePath, file.errorString())};
    return parseAppConfig(file.readAll(), filePath);
}
