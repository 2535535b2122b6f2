/*
 * Calls HTTPS cloud functions by name and returns their decoded JSON result. httpsCallable makes a
 * URL from the name, the callable settles the timeout, and performCall adds the user's token,
 * posts the parameters and turns the reply into a value or a thrown FunctionsError. The coroutines
 * take their arguments by value, since a reference to a caller's temporary could dangle once they
 * suspend.
 */
#include "windows_firebase_functions.h"

#include "app_config.h"
#include "app_timings.h"
#include "http_call.h"
#include "identity_client.h"
#include "platform_services.h"
#include "tessel/util/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>


namespace {

// The signed-in user's ID token, or nothing when nobody is signed in.
QCoro::Task<QString> currentIdToken()
{
    // An absent identity service and an absent user both give an empty token, and the call then
    // goes out without an Authorization header.
    if (!PlatformServices::hasIdentity())
        co_return QString();
    QPointer<IdentityClient> identity = &PlatformServices::identity();
    if (!identity->currentUser())
        co_return QString();
    co_return co_await identity->idToken(false);
}

QCoro::Task<QJsonValue> performCall(QString name, QUrl url, int timeoutMs, QJsonValue parameters)
{
    HttpCall call("POST", url);
    call.header("Content-Type", "application/json").timeout(std::chrono::milliseconds(timeoutMs));
    // An exception while fetching the token ends the call as "unavailable" before anything is
    // sent; it does not fall back to a call without a token.
    try {
        const QString token = co_await currentIdToken();
        if (!token.isEmpty())
            call.header("Authorization", "Bearer " + token.toUtf8());
    } catch (const std::exception &error) {
        throw FunctionsError(QStringLiteral("unavailable"),
                             QStringLiteral("Network error calling function: ") + QString::fromUtf8(error.what()));
    }
    // Inserting an undefined value into a QJsonObject drops the key, so it becomes null first and
    // the body still carries "data".
    const QJsonValue data = parameters.isUndefined() ? QJsonValue(QJsonValue::Null) : parameters;
    call.body(QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact));

    const HttpExchange reply = co_await call.send();
    // Tested before the general check below, which would otherwise report a timeout as
    // "unavailable".
    if (reply.outcome == HttpExchange::Outcome::TimedOut)
        throw FunctionsError(QStringLiteral("deadline-exceeded"), QStringLiteral("Cloud Function %1 timed out").arg(name));
    if (reply.outcome != HttpExchange::Outcome::Finished)
        throw FunctionsError(QStringLiteral("unavailable"), QStringLiteral("Network error calling function: ") + reply.errorString);

    // A malformed body gives a null document and so no object, which leads to fromReply at the
    // end.
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    const std::optional<QJsonObject> object = document.isObject() ? std::optional(document.object()) : std::nullopt;

    // An error object wins whatever the status.
    if (object && object->value(QStringLiteral("error")).isObject()) {
        const QJsonObject error = object->value(QStringLiteral("error")).toObject();
        const QString status = isJsonPresent(error.value(QStringLiteral("status"))) ? jsonTextForm(error.value(QStringLiteral("status")))
                                                                         : QStringLiteral("INTERNAL");
        const QString message = isJsonPresent(error.value(QStringLiteral("message"))) ? jsonTextForm(error.value(QStringLiteral("message")))
                                                                           : status;
        // Turns the wire form into the error code: "NOT_FOUND" becomes "not-found". Without a
        // status the code is "internal", and without a message the status as received stands in
        // for it.
        throw FunctionsError(status.toLower().replace(QLatin1Char('_'), QLatin1Char('-')), message);
    }
    if (reply.status == 200 && object) {
        // "data" is read only when there is no "result" key. If both are absent the caller gets
        // null, not an undefined value.
        const QString key = object->contains(QStringLiteral("result")) ? QStringLiteral("result") : QStringLiteral("data");
        const QJsonValue result = object->value(key);
        co_return WindowsHttpsCallable::decode(result.isUndefined() ? QJsonValue(QJsonValue::Null) : result);
    }
    // Reached by a status other than 200 without an error object, and by a 200 whose body is not a
    // JSON object.
    throw FunctionsError::fromReply(reply.status, reply.body);
}

} // namespace

WindowsHttpsCallable::WindowsHttpsCallable(QString name, HttpsCallableOptions options, QUrl url)
    : m_name(std::move(name))
    , m_options(options)
    , m_url(std::move(url))
{
}

QCoro::Task<QJsonValue> WindowsHttpsCallable::call(QJsonValue parameters) const
{
    // A negative timeout means that none was chosen and the app-wide one applies; 0 is passed on
    // as it is.
    const int timeoutMs = m_options.timeoutMs >= 0 ? m_options.timeoutMs : appTimings().callableTimeoutMs;
    return performCall(m_name, m_url, timeoutMs, std::move(parameters));
}

// Walks arrays and objects recursively and returns plain values unchanged. A wrapper with "value"
// set to "42" becomes the number 42.
QJsonValue WindowsHttpsCallable::decode(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray list;
        for (const QJsonValue &element : value.toArray())
            list.append(decode(element));
        return list;
    }
    if (!value.isObject())
        return value;
    const QJsonObject map = value.toObject();
    const QJsonValue type = map.value(QStringLiteral("@type"));
    // The suffix also matches UInt64Value. A number beyond the signed 64-bit range fails the
    // conversion below and is returned in the form it was sent.
    if (type.isString() && type.toString().endsWith(QLatin1String("Int64Value"))) {
        const QJsonValue wrapped = map.value(QStringLiteral("value"));
        bool ok = false;
        const qint64 number = jsonTextForm(wrapped).toLongLong(&ok);
        if (ok)
            return number;
        // Without a "value" the wrapper stands for null; an absent value would drop
        // its key from the map that holds it.
        return wrapped.isUndefined() ? QJsonValue(QJsonValue::Null) : wrapped;
    }
    // Ordinary maps keep all their keys, an unrecognised "@type" included.
    QJsonObject decoded;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        decoded.insert(it.key(), decode(it.value()));
    return decoded;
}

namespace {

// The callable lives in this frame for the whole call; a call on a temporary would not
// outlive it.
QCoro::Task<QJsonValue> callOnce(WindowsHttpsCallable callable, QJsonValue payload)
{
    co_return co_await callable.call(std::move(payload));
}

} // namespace

WindowsFirebaseFunctions::WindowsFirebaseFunctions(QUrl functionsUrl, QString region)
    : m_region(std::move(region))
    , m_functionsUrl(std::move(functionsUrl))
{
}

WindowsFirebaseFunctions::WindowsFirebaseFunctions(const AppConfig &config)
    : WindowsFirebaseFunctions(config.functionsUrl(config.functionsRegion), config.functionsRegion)
{
}

WindowsHttpsCallable WindowsFirebaseFunctions::httpsCallable(const QString &origin, const QString &name,
                                                             HttpsCallableOptions options) const
{
    Q_UNUSED(origin);
    QUrl url = m_functionsUrl;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // The name is encoded as one path segment: a base path /v1 and the name "a/b" give /v1/a%2Fb.
    // Reading the path fully encoded and setting it in tolerant mode keeps existing escapes from
    // being encoded twice.
    url.setPath(path + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::TolerantMode);
    return WindowsHttpsCallable(name, options, url);
}

QCoro::Task<QJsonValue> WindowsFirebaseFunctions::callFunction(QString name, QJsonValue payload)
{
    // Not a coroutine itself: it passes on the task of callOnce, whose frame owns the callable.
    return callOnce(httpsCallable(QString(), name), std::move(payload));
}
