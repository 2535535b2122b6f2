// The decoding of a callable function's reply: wrapped 64-bit integers are unwrapped at
// any depth, and nothing else changes shape.
#include "fuzz_support.h"
#include "orvane_windows/windows_firebase_functions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isWrappedInteger(const QJsonValue &value)
{
    const QJsonValue type = value.toObject().value(QStringLiteral("@type"));
    return value.isObject() && type.isString() && type.toString().endsWith(QLatin1String("Int64Value"));
}

// decoded keeps the shape of value: the same kind, the same keys and list lengths,
// except where a wrapped integer was unwrapped.
bool keepsShape(const QJsonValue &value, const QJsonValue &decoded)
{
    if (isWrappedInteger(value))
        return !decoded.isUndefined();
    if (value.type() != decoded.type())
        return false;
    if (value.isArray()) {
        const QJsonArray a = value.toArray();
        const QJsonArray b = decoded.toArray();
        if (a.size() != b.size())
            return false;
        for (qsizetype k = 0; k < a.size(); ++k) {
            if (!keepsShape(a.at(k), b.at(k)))
                return false;
        }
        return true;
    }
    if (value.isObject()) {
        const QJsonObject a = value.toObject();
        const QJsonObject b = decoded.toObject();
        if (a.keys() != b.keys())
            return false;
        for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
            if (!keepsShape(it.value(), b.value(it.key())))
                return false;
        }
        return true;
    }
    return value == decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (document.isNull())
        return 0;
    const QJsonValue reply = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue decoded = WindowsHttpsCallable::decode(reply);
    FUZZ_CHECK(keepsShape(reply, decoded), "only wrapped integers change");
    return 0;
}
