#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The configuration bundled beside the program: the cloud project's settings and the
// base addresses of the services the application talks to.
struct AppConfig
{
    QString projectId;
    QString apiKey;          // the cloud project's public client key
    QString functionsRegion; // region of the callable functions
    QUrl identityBaseUrl; // account calls (sign-up, sign-in, e-mail codes, look-up)
    QUrl tokenBaseUrl;    // the token service, which refreshes ID tokens on a host of its own
    QUrl documentsBaseUrl;
    // The address of the callable functions as a template: "{region}" and "{project}"
    // stand for the functions' region and the project id; functionsUrl() fills them in.
    QString functionsBaseUrl;
    QUrl modelRoutingBaseUrl;
    QUrl updatesBaseUrl;
    QUrl makerWebsiteUrl;
    // The clip the answer pane shows ("services.placeholderVideo"; optional, empty when absent).
    QUrl placeholderVideoUrl;

    // functionsBaseUrl with its placeholders filled in; a function's name follows it
    // after a "/".
    QUrl functionsUrl(const QString &region) const;

    // The file name the host looks for beside its executable.
    static QString fileName() { return QStringLiteral("orvane.json"); }
};

struct AppConfigResult
{
    std::optional<AppConfig> config;
    QString error; // a sentence for the user when config is absent
};

// Reads and checks the configuration file. Never throws: a missing, unreadable or
// invalid file yields an error message naming the file and what is wrong with it.
// Whether keys may be sent to this address: https, or plain http to this machine only.
bool isPermittedServiceUrl(const QUrl &url);

AppConfigResult loadAppConfig(const QString &filePath);
AppConfigResult parseAppConfig(const QByteArray &json, const QString &filePath);
