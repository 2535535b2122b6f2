#pragma once

#include <QString>
#include <QtGlobal>

// A geographic point.
struct LatLng
{
    double latitude = 0.0;
    double longitude = 0.0;

    friend bool operator==(const LatLng &a, const LatLng &b)
    {
        return a.latitude == b.latitude && a.longitude == b.longitude;
    }
    friend bool operator!=(const LatLng &a, const LatLng &b) { return !(a == b); }

    // "LatLng(lat: <latitude>, lng: <longitude>)"
    QString toString() const;
};

// The sum of the two fields' hashes.
size_t qHash(const LatLng &point, size_t seed = 0) noexcept;

// A double as text the way the stored forms write it: integral values keep a ".0"
// ("12.0"), others use the shortest exact form ("0.5", "1e-7", "1e+21").
QString doubleText(double value);
