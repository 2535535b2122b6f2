/*
 * Turns points and doubles into text and hashes points for use as keys. LatLng::toString writes
 * both coordinates through doubleText, so a latitude of 12 appears as "12.0".
 */
#include "lat_lng.h"

#include <QHashFunctions>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

QString LatLng::toString() const
{
    return QStringLiteral("LatLng(lat: ") + doubleText(latitude) + QStringLiteral(", lng: ")
           + doubleText(longitude) + QLatin1Char(')');
}

size_t qHash(const LatLng &point, size_t seed) noexcept
{
    return ::qHash(point.latitude, seed) + ::qHash(point.longitude, seed);
}

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double magnitude = std::fabs(value);
    // Whole numbers below 1e21 are written out in full, so 1e20 gets all its digits and ".0". From
    // 1e21 up they take the exponent form below, as do non-zero magnitudes under 1e-6.
    if (value == std::trunc(value) && magnitude < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    if (magnitude < 1e-6 || magnitude >= 1e21) {
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        // "1e-07" -> "1e-7"
        text.replace(QRegularExpression(QStringLiteral("e([+-])0+(\\d)")), QStringLiteral("e\\1\\2"));
        return text;
    }
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}
