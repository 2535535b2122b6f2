#pragma once

#include "functions_client.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

struct AppConfig;

// What the caller of a callable may set for its calls.
struct HttpsCallableOptions
{
    int timeoutMs = -1; // below 0: appTimings().callableTimeoutMs
};

// One callable function reached over HTTPS at <functions address>/<name>.
class WindowsHttpsCallable
{
public:
    WindowsHttpsCallable(QString name, HttpsCallableOptions options, QUrl url);

    QString name() const { return m_name; }
    QUrl url() const { return m_url; }

    // Sends {"data": parameters} (null when none) with the signed-in user's ID token, if
    // anyone is signed in, and gives the reply's decoded result. Throws FunctionsError.
    QCoro::Task<QJsonValue> call(QJsonValue parameters = QJsonValue::Null) const;

    // Unwraps the wire form's wrapped 64-bit integers ({"@type": "...Int64Value",
    // "value": "<decimal>"}) into exact integers, through lists and maps.
    static QJsonValue decode(const QJsonValue &value);

private:
    QString m_name;
    HttpsCallableOptions m_options;
    QUrl m_url;
};

// The callable functions of one project and region, reached over HTTPS at
// <functions address>/<name>.
class WindowsFirebaseFunctions : public FunctionsClient
{
public:
    WindowsFirebaseFunctions(QUrl functionsUrl, QString region = QStringLiteral("us-central1"));
    // The address from the configuration's template, for its project and region.
    explicit WindowsFirebaseFunctions(const AppConfig &config);

    QString region() const { return m_region; }
    QUrl functionsUrl() const { return m_functionsUrl; }

    // origin (an emulator address) is not used.
    WindowsHttpsCallable httpsCallable(const QString &origin, const QString &name,
                                       HttpsCallableOptions options = {}) const;

    // The callable `name` with the standard options.
    QCoro::Task<QJsonValue> callFunction(QString name, QJsonValue payload) override;

private:
    QString m_region;
    QUrl m_functionsUrl;
};
