#pragma once

#include <QString>
#include <QVariantMap>
#include <stdexcept>

// The path of one cloud document: "collection/id".
struct DocumentReference
{
    QString path;

    QString collection() const { return path.section(QLatin1Char('/'), 0, 0); }
    QString id() const { return path.section(QLatin1Char('/'), 1); }
    bool operator==(const DocumentReference &other) const = default;
};

// Raised when a document's data cannot be read as its record (a missing document, or a
// stored value of another kind than its field).
class RecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Regroups dotted keys ("a.b": 1) into nested maps ({"a": {"b": 1}}), in place.
QVariantMap &mergeNestedFields(QVariantMap &data);
// Prepares stored data for a record: nested keys merged, the store's helper key dropped,
// geographic points turned into LatLng values.
QVariantMap mapFromFirestore(QVariantMap data);
// Prepares built data for writing: the helper key dropped, LatLng values turned into
// the store's geographic points, colours into their CSS text.
QVariantMap mapToFirestore(const QVariantMap &data);
