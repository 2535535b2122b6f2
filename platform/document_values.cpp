/*
 * Converts document data between QVariant and the store's typed JSON, in which each value is an
 * object whose single key names its kind: a field age of 5 becomes {"age": {"integerValue": "5"}}.
 * The field functions walk a map and call the value functions, which call back for nested maps and
 * call themselves for array elements. The first value that does not fit throws, so no partly
 * converted document is returned. Encoding failures carry "invalid-argument", decoding failures
 * "data-loss".
 */
#include "document_values.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void failEncode(const QString &why)
{
    throw DocumentError(QStringLiteral("invalid-argument"), why);
}

[[noreturn]] void failDecode(const QString &why)
{
    throw DocumentError(QStringLiteral("data-loss"), why);
}

QJsonObject wrap(const char *kind, QJsonValue value)
{
    return QJsonObject{{QLatin1String(kind), std::move(value)}};
}

QJsonValue encodeDouble(double value)
{
    // JSON has no words for these; the protocol writes them as texts.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

double decodeDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    // Anything but a string gives an empty text here, matches none of the three words and ends in
    // the failure below.
    const QString text = value.toString();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    failDecode(QStringLiteral("a double value is not a number"));
}

// The protocol writes integers as decimal text, because a JSON number read as a double is exact
// only up to 2^53. Plain numbers are accepted too when they are whole: 3.0 gives 3, while 3.5 is
// refused.
qint64 decodeInteger(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
    } else if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound lies just under 2^63, about 9.223e18, which keeps the cast to qint64 within
        // range.
        if (std::trunc(number) == number && std::abs(number) < 9.2e18)
            return value.toInteger(qint64(number));
    }
    failDecode(QStringLiteral("an integer value is not a 64-bit integer"));
}

// Expects a time already in UTC, since converting from an offset can change the year.
bool hasRfc3339Year(const QDateTime &utc)
{
    const int year = utc.date().year();
    return year >= 1 && year <= 9999;
}

QDateTime decodeTimestamp(const QJsonValue &value)
{
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // A timestamp without an offset would be read as local time; the protocol always
    // writes "Z" or an offset, so anything else is refused.
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime)
        failDecode(QStringLiteral("a timestamp value is not an RFC 3339 time"));
    // An offset can carry a time at either end of the years 1-9999 across the edge in UTC,
    // where it has no RFC 3339 form and could never be written back.
    const QDateTime utc = time.toUTC();
    // For example, 9999-12-31T23:30:00-01:00 is half past midnight on the first day of the year
    // 10000 in UTC, and is refused.
    if (!hasRfc3339Year(utc))
        failDecode(QStringLiteral("a timestamp value lies outside the years 1-9999"));
    return utc;
}

} // namespace

QJsonObject encodeDocumentValue(const QVariant &value)
{
    // A QVariant that holds an empty QString is not null itself and is stored as an empty
    // stringValue. An invalid QDateTime likewise passes this line and fails at its own check.
    if (!value.isValid() || value.isNull())
        return wrap("nullValue", QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::QString:
        return wrap("stringValue", value.toString());
    case QMetaType::Bool:
        return wrap("booleanValue", value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Written as text so that large values stay exact: 9007199254740993 would lose its last
        // digit as a double.
        return wrap("integerValue", QString::number(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The store's integers are signed, so a value above 9223372036854775807 would turn
        // negative in toLongLong().
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            failEncode(QStringLiteral("an integer is too large for the store"));
        return wrap("integerValue", QString::number(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return wrap("doubleValue", encodeDouble(value.toDouble()));
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        if (!time.isValid())
            failEncode(QStringLiteral("a date-time is not valid"));
        if (!hasRfc3339Year(time.toUTC()))
            failEncode(QStringLiteral("a date-time lies outside the years 1-9999"));
        // Converting to UTC makes the text end in "Z", which decodeTimestamp() needs to tell it
        // from local time.
        return wrap("timestampValue", time.toUTC().toString(Qt::ISODateWithMs));
    }
    case QMetaType::QByteArray:
        return wrap("bytesValue", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QVariantMap:
        return wrap("mapValue", QJsonObject{{QStringLiteral("fields"), encodeDocumentFields(value.toMap())}});
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray values;
        // A QStringList becomes a list of QVariants first, so each of its strings is wrapped as a
        // stringValue.
        for (const QVariant &element : value.toList())
            values.append(encodeDocumentValue(element));
        return wrap("arrayValue", QJsonObject{{QStringLiteral("values"), values}});
    }
    default:
        break;
    }
    // GeoPoint gets its type id at run time, so it cannot be a case label in the switch above.
    if (value.metaType() == QMetaType::fromType<GeoPoint>()) {
        const auto point = value.value<GeoPoint>();
        return wrap("geoPointValue",
                    QJsonObject{{QStringLiteral("latitude"), point.latitude}, {QStringLiteral("longitude"), point.longitude}});
    }
    failEncode(QStringLiteral("a value of type %1 cannot be stored").arg(QString::fromLatin1(value.typeName())));
}

QVariant decodeDocumentValue(const QJsonObject &value)
{
    // This also guards constBegin() against an empty object, which is what toObject() yields for a
    // field or array element that is not an object.
    if (value.size() != 1)
        failDecode(QStringLiteral("a value object must hold exactly one kind"));
    const QString kind = value.constBegin().key();
    const QJsonValue inner = value.constBegin().value();
    if (kind == QLatin1String("stringValue"))
        return inner.toString();
    if (kind == QLatin1String("integerValue"))
        return QVariant::fromValue(decodeInteger(inner));
    if (kind == QLatin1String("doubleValue"))
        return decodeDouble(inner);
    if (kind == QLatin1String("booleanValue"))
        return inner.toBool();
    if (kind == QLatin1String("timestampValue"))
        return decodeTimestamp(inner);
    if (kind == QLatin1String("nullValue"))
        return QVariant();
    if (kind == QLatin1String("geoPointValue")) {
        // Absent coordinates are 0, as the protocol leaves out default values.
        const QJsonObject point = inner.toObject();
        return QVariant::fromValue(GeoPoint{point.value(QStringLiteral("latitude")).toDouble(),
                                            point.value(QStringLiteral("longitude")).toDouble()});
    }
    // A map without "fields" decodes to an empty map, just as an array without "values" gives an
    // empty list.
    if (kind == QLatin1String("mapValue"))
        return decodeDocumentFields(inner.toObject().value(QStringLiteral("fields")).toObject());
    if (kind == QLatin1String("arrayValue")) {
        QVariantList list;
        const QJsonArray values = inner.toObject().value(QStringLiteral("values")).toArray();
        for (const QJsonValue &element : values)
            list.append(decodeDocumentValue(element.toObject()));
        return list;
    }
    // A reference is read as plain text, so writing it back stores a stringValue.
    if (kind == QLatin1String("referenceValue"))
        return inner.toString();
    if (kind == QLatin1String("bytesValue"))
        return QByteArray::fromBase64(inner.toString().toLatin1());
    failDecode(QStringLiteral("unknown value kind \"%1\"").arg(kind));
}

QJsonObject encodeDocumentFields(const DocumentData &data)
{
    QJsonObject fields;
    // Keys go in unchanged; only the field mask of an update needs the escaping of fieldPath().
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        fields.insert(it.key(), encodeDocumentValue(it.value()));
    return fields;
}

// A single field that cannot be decoded fails the whole document.
DocumentData decodeDocumentFields(const QJsonObject &fields)
{
    DocumentData data;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        data.insert(it.key(), decodeDocumentValue(it.value().toObject()));
    return data;
}
