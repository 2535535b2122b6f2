#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

// A text-keyed map that keeps its insertion order (query parameters go out in it). An
// invalid or null QVariant is a value of none.
using ApiMap = QList<QPair<QString, QVariant>>;

enum class ApiCallType { GET };
// "ApiCallType." and the kind's name.
QString toText(ApiCallType type);

// The description of one call. Equal when every property is equal.
struct ApiCallOptions
{
    QString callName;
    ApiCallType callType = ApiCallType::GET;
    QString apiUrl;
    ApiMap headers;
    ApiMap params;
    std::optional<QString> bodyType; // none for every call of this system
    std::optional<QString> body;
    bool returnBody = true;
    bool encodeBodyUtf8 = false;
    bool decodeUtf8 = false;
    bool alwaysAllowBody = false;
    bool cache = false;
    bool isStreamingApi = false;

    bool operator==(const ApiCallOptions &other) const = default;
};
size_t qHash(const ApiCallOptions &options, size_t seed = 0);

// The outcome of one call: the body parsed as JSON (none without a readable JSON body)
// and the HTTP status (-1 when no reply arrived).
struct ApiCallResponse
{
    std::optional<QJsonValue> jsonBody;
    int statusCode = -1;

    bool succeeded() const { return statusCode >= 200 && statusCode < 300; }

    // The response of a reply: its body decoded by the character set that the reply
    // declares (UTF-8 when it declares none) and parsed as JSON.
    static ApiCallResponse fromHttpResponse(int statusCode, const QByteArray &contentType, const QByteArray &body);
};

// A small stateless REST client. Only https is used, except to a loopback address;
// redirects are not followed (a 3xx reply is given back with its status); the whole
// call is bounded by appTimings().restCallTimeoutMs.
class ApiManager
{
public:
    static ApiManager &instance();

    // Never throws: any failure before a reply gives status -1 and no body.
    QCoro::Task<ApiCallResponse> makeApiCall(QString callName, ApiCallType callType, QString apiUrl, ApiMap headers,
                                             ApiMap params);
    // One GET; its failures are thrown (std::runtime_error).
    QCoro::Task<ApiCallResponse> urlRequest(QString apiUrl, ApiMap headers, ApiMap params);

    // "key=value" pairs joined with "&", both URI-component encoded, nones left out.
    static QString asQueryParams(const ApiMap &map);
    static ApiMap withoutNullValues(const ApiMap &map);
    // Every key and value in text form; a value of none becomes "null".
    static QList<QPair<QString, QString>> toStringMap(const ApiMap &map);

private:
    ApiManager() = default;
};
