// JSON paths and the conversions that read their matches: any path over any JSON either
// matches or gives absent, and a conversion either gives its type or a type error.
// Input: the path, a line feed, then the JSON.
#include "fuzz_support.h"
#include "tessel/util/conversions.h"
#include "tessel/util/json_path.h"

#include <QJsonDocument>

namespace {

template<class T>
void convert(const std::optional<QJsonValue> &value)
{
    try {
        const std::optional<T> converted = castToType<T>(value);
        FUZZ_CHECK(converted.has_value() == (value && !value->isNull() && !value->isUndefined()), "absent stays absent");
    } catch (const TsTypeError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QString path = QString::fromUtf8(bytes.left(lineEnd < 0 ? bytes.size() : lineEnd));
    const QJsonDocument document = QJsonDocument::fromJson(lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1));
    const QJsonValue json = document.isArray() ? QJsonValue(document.array())
                            : document.isObject() ? QJsonValue(document.object())
                                                  : QJsonValue();

    const std::optional<QJsonValue> one = getJsonField(json, path);
    const std::optional<QJsonValue> list = getJsonField(json, path, true);
    FUZZ_CHECK(one.has_value() == list.has_value(), "asList changes the form, not whether anything matched");
    if (list)
        FUZZ_CHECK(list->isArray(), "asList gives a list");
    if (path == QLatin1String("$") && !json.isNull())
        FUZZ_CHECK(one && *one == json, "\"$\" is the whole value");

    convert<double>(one);
    convert<int>(one);
    convert<qint64>(one);
    convert<bool>(one);
    convert<QString>(one);
    convert<QJsonObject>(one);
    convert<QJsonArray>(one);
    if (json.isObject())
        withoutNulls(json.toObject());

    return 0;
}
