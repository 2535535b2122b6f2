/*
 * Checks JSON values, formats numbers for display and filters empty values out of maps.
 * integralNumber reports a mismatch through throwTypeError, which does not return. formatNumber
 * lets groupedDecimal lay out the magnitude, then adds the currency and the sign itself.
 */
#include "conversions.h"

#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace tessel_detail {

void throwTypeError(const char *expected, const QJsonValue &value)
{
    QString shown;
    switch (value.type()) {
    case QJsonValue::Object:
        shown = QStringLiteral("a map");
        break;
    case QJsonValue::Array:
        shown = QStringLiteral("a list");
        break;
    case QJsonValue::String:
        shown = QStringLiteral("the text \"%1\"").arg(value.toString());
        break;
    case QJsonValue::Bool:
        shown = value.toBool() ? QStringLiteral("the boolean true") : QStringLiteral("the boolean false");
        break;
    case QJsonValue::Double:
        // 17 significant digits are enough to identify any double exactly.
        shown = QStringLiteral("the number %1").arg(value.toDouble(), 0, 'g', 17);
        break;
    // Null and undefined values both end here.
    default:
        shown = QStringLiteral("null");
        break;
    }
    throw TsTypeError(QStringLiteral("type error: %1 is not of type %2").arg(shown, QLatin1String(expected)).toStdString());
}

qint64 integralNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        throwTypeError("int", value);
    // The checks come before toInteger(), which would quietly return its default for a number it
    // cannot represent: 3.0 passes as 3, while 3.5 throws.
    const double number = value.toDouble();
    // 2^63 is the first double beyond qint64.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        throwTypeError("int", value);
    // Integers read from JSON text keep their exact 64-bit value.
    return value.toInteger();
}

} // namespace tessel_detail

namespace {

// The digits of magnitude (>= 0) with grouping commas and between minFraction and
// maxFraction fraction digits.
QString groupedDecimal(double magnitude, int minFraction, int maxFraction)
{
    // Rounding to maxFraction comes first, then surplus zeros go: 1234.5 with 0 to 3 digits
    // becomes "1234.500", then "1,234.5".
    QString text = QString::number(magnitude, 'f', maxFraction);
    QString integer = text;
    QString fraction;
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
        integer = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Working from the right keeps the positions still to come valid: "1234567" gets a comma at 4,
    // then at 1, giving "1,234,567".
    for (qsizetype pos = integer.size() - 3; pos > 0; pos -= 3)
        integer.insert(pos, QLatin1Char(','));
    return fraction.isEmpty() ? integer : integer + QLatin1Char('.') + fraction;
}

bool isAllZeros(const QString &digits)
{
    for (const QChar c : digits) {
        // Commas and the decimal point are passed over, so "0.00" counts as all zeros.
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    }
    return true;
}

} // namespace

QString formatNumber(double value, const std::optional<QString> &currency)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    QString prefix;
    // An empty currency means the first character of the default locale's symbol; an absent one
    // means no prefix and up to three fraction digits.
    if (currency)
        prefix = currency->isEmpty() ? QLocale().currencySymbol().left(1) : *currency;
    QString body;
    if (std::isinf(value))
        body = QStringLiteral("∞");
    else
        body = currency ? groupedDecimal(std::fabs(value), 2, 2) : groupedDecimal(std::fabs(value), 0, 3);
    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && !isAllZeros(body);
    // The sign goes before the currency: -5 with "$" gives "-$5.00", while -0.001 gives "$0.00".
    const QString text = (negative ? QStringLiteral("-") : QString()) + prefix + body;
    return text.isEmpty() ? QString::number(value) : text;
}

QJsonValue valueOrDefault(const QJsonValue &value, const QJsonValue &defaultValue)
{
    // Zero, false and empty lists or maps are real values and are kept.
    if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()))
        return defaultValue;
    return value;
}

QJsonObject withoutNulls(const QJsonObject &map)
{
    QJsonObject result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Only the top level is filtered; nulls inside nested maps or lists stay.
        if (!it.value().isNull() && !it.value().isUndefined())
            result.insert(it.key(), it.value());
    }
    return result;
}

QVariantMap withoutNulls(const QVariantMap &map)
{
    QVariantMap result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().isValid() && !it.value().isNull())
            result.insert(it.key(), it.value());
    }
    return result;
}
