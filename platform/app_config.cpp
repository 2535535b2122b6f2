/*
 * Turns the JSON configuration file into a checked AppConfig, or into a message that says what is
 * wrong with it. loadAppConfig reads the bytes and parseAppConfig walks through them, stopping at
 * the first fault, so a returned config has passed every check. The small readers return an error
 * text or nullopt for success, and write their result through a reference. Service addresses pass
 * through one rule, isPermittedServiceUrl, which is also open to other callers.
 */
#include "app_config.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Only https is allowed, except towards this machine.
std::optional<QString> checkServiceUrl(const QString &key, const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"services.%1\" is not a valid address").arg(key);
    if (!isPermittedServiceUrl(url))
        return QStringLiteral("\"services.%1\" must use https (plain http is allowed only on this machine)")
            .arg(key);
    return std::nullopt;
}

// On success out holds the trimmed text; on failure it is left untouched. A text of blanks only
// counts as missing.
std::optional<QString> readServiceText(const QJsonObject &services, const QString &key, QString &out)
{
    const QJsonValue value = services.value(key);
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return QStringLiteral("\"services.%1\" is missing or not a text").arg(key);
    out = value.toString().trimmed();
    return std::nullopt;
}

std::optional<QString> readServiceUrl(const QJsonObject &services, const QString &key, QUrl &out)
{
    QString text;
    if (auto error = readServiceText(services, key, text))
        return error;
    // Strict mode makes a malformed address invalid instead of repairing it, and checkServiceUrl
    // then refuses it.
    const QUrl url(text, QUrl::StrictMode);
    if (auto error = checkServiceUrl(key, url))
        return error;
    out = url;
    return std::nullopt;
}

// Region and project name a host, so they are kept to the letters a host allows.
bool isHostLabelPart(const QString &text)
{
    // The first and last characters must be a letter or digit: "us-central1" and "a" pass, "-a"
    // and "a-" do not. \z is used because $ would also accept a line feed at the end.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\z"));
    return pattern.match(text).hasMatch();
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
        // Both values go into one arg call, so a "%2" inside the file path is not taken for a
        // placeholder.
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
    // A missing or wrongly typed "project" becomes an empty object, so the checks below report it
    // as a missing projectId.
    const QJsonObject project = root.value(QStringLiteral("project")).toObject();
    config.projectId = project.value(QStringLiteral("projectId")).toString();
    config.apiKey = project.value(QStringLiteral("apiKey")).toString();
    // The default covers a missing or non-text region. An empty text is kept as it is and refused
    // by isHostLabelPart.
    config.functionsRegion = project.value(QStringLiteral("functionsRegion")).toString(QStringLiteral("us-central1"));
    if (config.projectId.isEmpty())
        return fail(QStringLiteral("\"project.projectId\" is missing"));
    if (!isHostLabelPart(config.projectId))
        return fail(QStringLiteral("\"project.projectId\" may hold only lower-case letters, digits and dashes"));
    if (!isHostLabelPart(config.functionsRegion))
        return fail(QStringLiteral("\"project.functionsRegion\" may hold only lower-case letters, digits and dashes"));
    if (config.apiKey.isEmpty())
        return fail(QStringLiteral("\"project.apiKey\" is missing"));

    const QJsonObject services = root.value(QStringLiteral("services")).toObject();
    // Pairs each required key with the field it fills. A new required address needs a line here,
    // and the order decides which fault is reported first.
    const struct
    {
        const char *key;
        QUrl *target;
    } entries[] = {
        {"identity", &config.identityBaseUrl},
        {"token", &config.tokenBaseUrl},
        {"documents", &config.documentsBaseUrl},
        {"modelRouting", &config.modelRoutingBaseUrl},
        {"updates", &config.updatesBaseUrl},
        {"makerWebsite", &config.makerWebsiteUrl},
    };
    for (const auto &entry : entries) {
        if (auto error = readServiceUrl(services, QString::fromLatin1(entry.key), *entry.target))
            return fail(*error);
    }
    // A video address carries no key, but it must still be https (or on this machine).
    const QString placeholderVideo = QStringLiteral("placeholderVideo");
    // This key is optional, but once present it must be valid; a bad value fails the whole
    // configuration.
    if (services.contains(placeholderVideo)) {
        if (auto error = readServiceUrl(services, placeholderVideo, config.placeholderVideoUrl))
            return fail(*error);
    }
    const QString functions = QStringLiteral("functions");
    // Kept as text and not as a QUrl, because it may hold the {region} and {project} placeholders
    // that functionsUrl fills in.
    if (auto error = readServiceText(services, functions, config.functionsBaseUrl))
        return fail(*error);
    // The template is tested in its filled form, with the configured region, since that is the
    // address the scheme and host rules apply to. projectId must already be set at this point.
    if (auto error = checkServiceUrl(functions, config.functionsUrl(config.functionsRegion)))
        return fail(*error);
    return AppConfigResult{config, QString()};
}

QUrl AppConfig::functionsUrl(const QString &region) const
{
    QString text = functionsBaseUrl;
    // With region "us-central1" and project "demo", "{region}-{project}" becomes
    // "us-central1-demo". A template without placeholders comes through unchanged.
    text.replace(QLatin1String("{region}"), region).replace(QLatin1String("{project}"), projectId);
    return QUrl(text, QUrl::StrictMode);
}

AppConfigResult loadAppConfig(const QString &filePath)
{
    QFile file(filePath);
    // Tested apart from open, so that an absent file and an unreadable one give different
    // messages.
    if (!file.exists())
        return AppConfigResult{std::nullopt,
                               QStringLiteral("The configuration file %1 was not found.").arg(filePath)};
    if (!file.open(QIODevice::ReadOnly))
        return AppConfigResult{std::nullopt, QStringLiteral("The configuration file %1 could not be read: %2.")
                                                 .arg(filePath, file.errorString())};
    return parseAppConfig(file.readAll(), filePath);
}
