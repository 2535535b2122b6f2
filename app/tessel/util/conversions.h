#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

// Raised by castToType when a value does not have the asked-for type.
class TsTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace tessel_detail {
[[noreturn]] void throwTypeError(const char *expected, const QJsonValue &value);
qint64 integralNumber(const QJsonValue &value); // throws TsTypeError
} // namespace tessel_detail

// Converts a JSON value to T. Absent (and JSON null) stays absent; double accepts any
// number; an integer type accepts a number whose value is integral (3.0 gives 3, 3.5 is
// a type error); every other type must already be that type. Types: double, int,
// qint64, bool, QString, QJsonObject, QJsonArray, QJsonValue.
template<class T>
std::optional<T> castToType(const std::optional<QJsonValue> &value)
{
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    const QJsonValue &v = *value;
    if constexpr (std::is_same_v<T, QJsonValue>) {
        return v;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!v.isDouble())
            tessel_detail::throwTypeError("double", v);
        return v.toDouble();
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
        const qint64 number = tessel_detail::integralNumber(v);
        if constexpr (std::is_same_v<T, int>) {
            if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
                tessel_detail::throwTypeError("int", v);
        }
        return static_cast<T>(number);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.isBool())
            tessel_detail::throwTypeError("bool", v);
        return v.toBool();
    } else if constexpr (std::is_same_v<T, QString>) {
        if (!v.isString())
            tessel_detail::throwTypeError("String", v);
        return v.toString();
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        if (!v.isObject())
            tessel_detail::throwTypeError("Map", v);
        return v.toObject();
    } else if constexpr (std::is_same_v<T, QJsonArray>) {
        if (!v.isArray())
            tessel_detail::throwTypeError("List", v);
        return v.toArray();
    } else {
        static_assert(sizeof(T) == 0, "castToType: unsupported target type");
    }
}


// Without currency: en_US decimal form, grouping commas and up to three fraction
// digits (1234.5 -> "1,234.5"). With currency: two fraction digits after the currency
// text (1234.5, "$" -> "$1,234.50"; -5, "$" -> "-$5.00"); an empty currency text takes
// the first character of the current locale's currency symbol.
QString formatNumber(double value, const std::optional<QString> &currency = std::nullopt);

// The value, unless it is absent or an empty text; then the default.
inline QString valueOrDefault(const QString &value, const QString &defaultValue)
{
    return value.isEmpty() ? defaultValue : value;
}
inline QString valueOrDefault(const std::optional<QString> &value, const QString &defaultValue)
{
    return value ? valueOrDefault(*value, defaultValue) : defaultValue;
}
template<class T>
T valueOrDefault(const std::optional<T> &value, const T &defaultValue)
{
    return value ? *value : defaultValue;
}
// JSON: undefined, null and the empty text give the default.
QJsonValue valueOrDefault(const QJsonValue &value, const QJsonValue &defaultValue);

// The items with the separator between each two neighbours, none at the ends.
template<class T>
QList<T> divide(const QList<T> &items, const T &separator)
{
    QList<T> result;
    result.reserve(items.isEmpty() ? 0 : items.size() * 2 - 1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(items.at(i));
    }
    return result;
}


// The (index, item) pairs of a list, in order.
template<class T>
QList<std::pair<qsizetype, T>> enumerate(const QList<T> &items)
{
    QList<std::pair<qsizetype, T>> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        result.append({i, items.at(i)});
    return result;
}

// The same entries less those whose value is null (or undefined / invalid).
QJsonObject withoutNulls(const QJsonObject &map);
QVariantMap withoutNulls(const QVariantMap &map);
