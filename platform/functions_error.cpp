/*
 * Builds a failure with two texts: the message, and a what() in which an HTTP status above 0
 * stands in for that message.
 */
#include "functions_error.h"

#include <QStringDecoder>

namespace {

QString whatText(const QString &plugin, const QString &code, const QString &message, int httpStatus)
{
    // With plugin "p", code "internal" and status 502 the result is "[p/internal] HTTP 502"; with
    // status 0 the message follows the tag.
    const QString tag = QStringLiteral("[") + plugin + QLatin1Char('/') + code + QStringLiteral("] ");
    return httpStatus > 0 ? tag + QStringLiteral("HTTP %1").arg(httpStatus) : tag + message;
}

} // namespace

// The base is built before the members, so whatText reads plugin before it is moved from.
FunctionsError::FunctionsError(QString code, QString message, QString plugin, int httpStatus)
    : CodedError(code, message, whatText(plugin, code, message, httpStatus))
    , m_plugin(std::move(plugin))
    , m_httpStatus(httpStatus)
{
}

FunctionsError FunctionsError::fromReply(int httpStatus, const QByteArray &body, QString plugin)
{
    // A stateful decoder holds back a character cut at the bound instead of inventing one.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // first() must not be asked for more bytes than the body has.
    const QString start = decoder.decode(body.first(std::min(body.size(), kMaxBodyBytesShown)));
    return FunctionsError(QStringLiteral("internal"), QStringLiteral("HTTP %1: %2").arg(httpStatus).arg(start),
                          std::move(plugin), httpStatus);
}
