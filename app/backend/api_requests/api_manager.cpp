/*
 * Sends REST GETs and reduces each reply to a status and an optional JSON value. makeApiCall
 * completes the address and turns failures into a logged, empty response; urlRequest adds the
 * query, checks the address, sends the call and throws when no finished reply comes back.
 * fromHttpResponse then decodes and parses the body. Query, headers and hash all take their texts
 * from textForm, so a change there reaches all three.
 */
#include "api_manager.h"

#include "app_config.h"
#include "app_timings.h"
#include "http_call.h"
#include "log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <stdexcept>

namespace {

// In Qt 6 a variant made from an empty QString is not null, so an empty parameter still goes out
// as "key=" and only a true none is dropped.
bool isNone(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString textForm(const QVariant &value)
{
    if (isNone(value))
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// Percent-encodes everything but letters, digits and - _ . ! ~ * ' ( ), as UTF-8.
QString encodeComponent(const QString &text)
{
    // toPercentEncoding already spares letters, digits and - . _ ~, so only the remaining marks
    // are named here. "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

// JSON text of any kind (also a bare number or string), or none.
std::optional<QJsonValue> parseJson(const QString &text)
{
    QJsonParseError error;
    // The brackets make a bare value parse as an array of one, since a document must be an array
    // or an object. The size check rejects empty text, which becomes "[]", and "1,2", which would
    // give two elements.
    const QJsonDocument wrapped = QJsonDocument::fromJson((QLatin1Char('[') + text + QLatin1Char(']')).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

} // namespace

QString toText(ApiCallType type)
{
    switch (type) {
    case ApiCallType::GET:
        return QStringLiteral("ApiCallType.GET");
    }
    return {};
}

size_t qHash(const ApiCallOptions &options, size_t seed)
{
    // 0x1F parts a key from its value and 0x1E closes each map, so the same pair hashes
    // differently as a header and as a parameter. The number 1 and the text "1" share a text form
    // and collide here; operator== still tells them apart.
    QStringList entries;
    for (const ApiMap *map : {&options.headers, &options.params}) {
        for (const auto &[key, value] : *map)
            entries.append(key + QChar(0x1F) + textForm(value));
        entries.append(QString(QChar(0x1E)));
    }
    return qHashMulti(seed, options.callName, toText(options.callType), options.apiUrl, entries,
                      options.bodyType.value_or(QString()), options.body.value_or(QString()), options.returnBody,
                      options.encodeBodyUtf8, options.decodeUtf8, options.alwaysAllowBody, options.cache,
                      options.isStreamingApi);
}

ApiCallResponse ApiCallResponse::fromHttpResponse(int statusCode, const QByteArray &contentType, const QByteArray &body)
{
    ApiCallResponse response;
    // The status is set first, so an unknown character set, undecodable bytes or invalid JSON
    // still give a response with its status. succeeded() can therefore be true while jsonBody is
    // none.
    response.statusCode = statusCode;
    // The capture stops at a quote, a semicolon or white space: from `application/json;
    // charset="ISO-8859-1"` it takes ISO-8859-1.
    static const QRegularExpression charsetPattern(QStringLiteral(R"(;\s*charset\s*=\s*"?([^";\s]+))"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetPattern.match(QString::fromLatin1(contentType));
    const QByteArray charset = match.hasMatch() ? match.captured(1).toLatin1() : QByteArrayLiteral("utf-8");
    // Stateless treats the body as complete, so a multi-byte character cut off at the end counts
    // as an error instead of waiting for more input.
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return response;
    // decode() works lazily and runs on conversion to QString, so hasError() means something only
    // after this line.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return response;
    response.jsonBody = parseJson(text);
    return response;
}

ApiManager &ApiManager::instance()
{
    static ApiManager manager;
    return manager;
}

QCoro::Task<ApiCallResponse> ApiManager::makeApiCall(QString callName, ApiCallType callType, QString apiUrl,
                                                     ApiMap headers, ApiMap params)
{
    Q_UNUSED(callType) // GET is the only kind
    if (!apiUrl.startsWith(QLatin1String("http")))
        apiUrl = QStringLiteral("https://") + apiUrl;
    // The caller reads a failure as a response without status; the reason goes to the log.
    try {
        // The co_await must stay inside the try: the errors of urlRequest surface when its task is
        // awaited.
        co_return co_await urlRequest(apiUrl, headers, params);
    } catch (const std::exception &error) {
        qCInfo(lcNet).noquote() << callName + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
    } catch (...) {
        qCInfo(lcNet).noquote() << callName + QStringLiteral(" failed: unknown error");
    }
    co_return ApiCallResponse{};
}

QCoro::Task<ApiCallResponse> ApiManager::urlRequest(QString apiUrl, ApiMap headers, ApiMap params)
{
    if (!params.isEmpty()) {
        // An address that already has a query is extended: "/list?x=1" with y=2 becomes
        // "/list?x=1&y=2".
        apiUrl += apiUrl.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        apiUrl += asQueryParams(params);
    }
    // StrictMode refuses a malformed address instead of repairing it. A QUrl can be valid without
    // a host, as "http:/path" is, hence the second test.
    const QUrl url(apiUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw std::runtime_error("malformed address");
    // This check precedes the HttpCall, so no header or parameter leaves for an address that is
    // not permitted.
    if (!isPermittedServiceUrl(url))
        throw std::runtime_error("only https is allowed, except to this machine");

    HttpCall call("GET", url);
    // A header of none goes out as the text "null", unlike a query parameter of none, which is
    // left out.
    for (const auto &[key, value] : toStringMap(headers))
        call.header(key.toUtf8(), value.toUtf8());
    const HttpExchange reply = co_await call.timeout(std::chrono::milliseconds(appTimings().restCallTimeoutMs)).send();
    if (reply.outcome == HttpExchange::Outcome::TimedOut)
        throw std::runtime_error("the call timed out");
    // Only the outcome is judged here, not the HTTP status; callers ask succeeded() for that.
    if (reply.outcome != HttpExchange::Outcome::Finished)
        throw std::runtime_error(reply.errorString.toStdString());
    co_return ApiCallResponse::fromHttpResponse(reply.status, reply.contentType, reply.body);
}

QString ApiManager::asQueryParams(const ApiMap &map)
{
    QStringList entries;
    for (const auto &[key, value] : withoutNullValues(map))
        entries.append(encodeComponent(key) + QLatin1Char('=') + encodeComponent(textForm(value)));
    return entries.join(QLatin1Char('&'));
}

ApiMap ApiManager::withoutNullValues(const ApiMap &map)
{
    ApiMap result;
    for (const auto &entry : map) {
        if (!isNone(entry.second))
            result.append(entry);
    }
    return result;
}

QList<QPair<QString, QString>> ApiManager::toStringMap(const ApiMap &map)
{
    QList<QPair<QString, QString>> result;
    for (const auto &[key, value] : map)
        result.append({key, textForm(value)});
    return result;
}
