/*
 * Both directions go through one pass-through that copies the text and turns a std::exception into
 * a log line and an absent value.
 */
#include "serialization_util.h"

#include "log_categories.h"

#include <exception>

namespace {

std::optional<QString> convert(const QString &failurePrefix, const std::optional<QString> &param)
{
    try {
        return param;
    } catch (const std::exception &error) {
        qCInfo(lcUi).noquote() << failurePrefix + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> serializeParam(const std::optional<QString> &param)
{
    return convert(QStringLiteral("Error serializing parameter: "), param);
}

std::optional<QString> deserializeParam(const QString &param)
{
    // The text is wrapped in an optional here, so an empty text comes back as present.
    return convert(QStringLiteral("Error deserializing parameter: "), param);
}
