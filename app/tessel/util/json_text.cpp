/*
 * Gives JSON values their display text: scalars are written directly, lists and objects go through
 * QJsonDocument. A missing or null value becomes "null" or the empty text, depending on the entry
 * point.
 */
#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

bool isJsonPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

QString jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 2^53 a whole double is exact and fits qint64, so the cast loses nothing. It also
        // avoids an exponent: 1000000.0 gives "1000000", where the shortest 'g' form gives
        // "1e+06".
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.007199254740992e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString jsonTextOrEmpty(const QJsonValue &value)
{
    return isJsonPresent(value) ? jsonTextForm(value) : QString();
}
