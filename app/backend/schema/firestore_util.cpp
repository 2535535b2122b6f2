/*
 * Converts document maps between the store's form and the form records use. On the way in, dotted
 * keys are regrouped first, then geographic points and nested maps are converted. On the way out,
 * points, colours and nested maps are converted, and dotted keys stay as they are. Both directions
 * call themselves for nested maps, and pass on values of other kinds unchanged.
 */
#include "firestore_util.h"

#include "document_client.h"
#include "tessel/util/lat_lng.h"

#include <QColor>
#include <QVariantList>
#include <functional>

namespace {

const QString kUtilDataKey = QStringLiteral("firestoreUtilData");

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList;
}

// Converts a value, or a non-empty list judged by its first element, with convert when
// test accepts it. An element of another kind than the first is an error.
QVariant convertValueOrList(const QVariant &value, const std::function<bool(const QVariant &)> &test,
                            const std::function<QVariant(const QVariant &)> &convert)
{
    if (test(value))
        return convert(value);
    if (isList(value)) {
        const QVariantList list = value.toList();
        // An empty list has no first element to judge, so it is returned as it is.
        if (!list.isEmpty() && test(list.first())) {
            QVariantList converted;
            converted.reserve(list.size());
            for (const QVariant &element : list) {
                if (!test(element))
                    throw RecordError("A list mixes values of different kinds");
                converted.append(convert(element));
            }
            return converted;
        }
    }
    return value;
}

QString cssColor(const QColor &color)
{
    // Alpha is written with up to three significant digits and always a decimal point: opaque red
    // gives "rgba(255, 0, 0, 1)", and an alpha of 128 out of 255 gives 0.502.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'g', 3));
}

} // namespace

QVariantMap &mergeNestedFields(QVariantMap &data)
{
    // Dotted entries are collected first and removed after the loop, because removing them during
    // it would invalidate the iterator.
    QList<QPair<QString, QVariant>> nested;
    QStringList firstSegments;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (!it.key().contains(QLatin1Char('.')))
            continue;
        nested.append({it.key(), it.value()});
        const QString first = it.key().section(QLatin1Char('.'), 0, 0);
        if (!firstSegments.contains(first))
            firstSegments.append(first);
    }
    for (const auto &entry : std::as_const(nested))
        data.remove(entry.first);

    for (const QString &segment : std::as_const(firstSegments)) {
        // With "a.b.c": 1 and "a.d": 2, the segment "a" collects {"b.c": 1, "d": 2}; the recursive
        // call then turns that into {"b": {"c": 1}, "d": 2}.
        QVariantMap regrouped;
        for (const auto &entry : std::as_const(nested)) {
            if (entry.first.section(QLatin1Char('.'), 0, 0) == segment)
                regrouped.insert(entry.first.section(QLatin1Char('.'), 1), entry.second);
        }
        mergeNestedFields(regrouped);
        // A map already stored under the segment is kept as the base, and a regrouped entry wins
        // over an equal key: {"a": {"b": 1, "x": 2}, "a.b": 3} gives {"a": {"b": 3, "x": 2}}. A
        // value that is not a map is replaced.
        QVariantMap merged = isMap(data.value(segment)) ? data.value(segment).toMap() : QVariantMap();
        for (auto it = regrouped.cbegin(); it != regrouped.cend(); ++it)
            merged.insert(it.key(), it.value());
        data.insert(segment, merged);
    }

    // Maps that were nested from the start can hold dotted keys too. toMap() gives a copy, so the
    // result has to be stored back.
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (isMap(it.value())) {
            QVariantMap inner = it.value().toMap();
            it.value() = mergeNestedFields(inner);
        }
    }
    return data;
}

QVariantMap mapFromFirestore(QVariantMap data)
{
    // Regrouping comes first, so an entry such as "firestoreUtilData.x" lands under the helper key
    // and is dropped with it.
    mergeNestedFields(data);
    data.remove(kUtilDataKey);
    const auto isGeoPoint = [](const QVariant &v) { return v.canConvert<GeoPoint>() && v.userType() == qMetaTypeId<GeoPoint>(); };
    const auto toLatLng = [](const QVariant &v) {
        const GeoPoint point = v.value<GeoPoint>();
        return QVariant::fromValue(LatLng{point.latitude, point.longitude});
    };
    for (auto it = data.begin(); it != data.end(); ++it) {
        // Timestamps already arrive from the document client as date-times.
        QVariant value = convertValueOrList(it.value(), isGeoPoint, toLatLng);
        // The tests exclude each other, so a point converted by the first pass goes through this
        // one unchanged.
        value = convertValueOrList(value, isMap, [](const QVariant &v) { return QVariant(mapFromFirestore(v.toMap())); });
        it.value() = value;
    }
    return data;
}

QVariantMap mapToFirestore(const QVariantMap &data)
{
    // Fills a new map, so the caller's data stays as it was.
    QVariantMap result;
    const auto isLatLng = [](const QVariant &v) { return v.userType() == qMetaTypeId<LatLng>(); };
    const auto toGeoPoint = [](const QVariant &v) {
        const LatLng point = v.value<LatLng>();
        return QVariant::fromValue(GeoPoint{point.latitude, point.longitude});
    };
    const auto isColor = [](const QVariant &v) { return v.typeId() == QMetaType::QColor; };
    const auto toCss = [](const QVariant &v) { return QVariant(cssColor(v.value<QColor>())); };
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it.key() == kUtilDataKey)
            continue;
        QVariant value = convertValueOrList(it.value(), isLatLng, toGeoPoint);
        value = convertValueOrList(value, isColor, toCss);
        value = convertValueOrList(value, isMap, [](const QVariant &v) { return QVariant(mapToFirestore(v.toMap())); });
        result.insert(it.key(), value);
    }
    return result;
}
