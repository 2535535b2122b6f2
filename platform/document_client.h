#pragma once

#include "coded_error.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

// A geographic point as the document store keeps it.
struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint &other) const = default;
};
Q_DECLARE_METATYPE(GeoPoint)

// Document values are held in QVariant: QString, qint64 (exact), double, bool,
// QDateTime (UTC timestamps), GeoPoint, QVariantMap, QVariantList and the null QVariant.
using DocumentData = QVariantMap;

struct DocumentSnapshot
{
    QString path; // "collection/id"
    bool exists = false;
    DocumentData data; // empty when the document does not exist
};

// A failure of a document call; code follows the document store's codes in lower case
// with dashes ("not-found", "permission-denied", "unavailable", "deadline-exceeded", ...).
class DocumentError : public CodedError
{
public:
    using CodedError::CodedError;
};

// A watched document: emits a snapshot at once and then whenever the document
// changes; stops when destroyed.
class DocumentWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void snapshot(const DocumentSnapshot &snapshot);
    void failed(const QString &code, const QString &message);
};

// An id for a new document, of the kind the store gives one: 20 letters and digits, from
// the system's random source. A caller that picks the id before writing can repeat the
// write (set) after a lost reply and still make only one document.
QString newDocumentId();

// The cloud document store. Every call carries the signed-in user's ID token.
class DocumentClient
{
public:
    virtual ~DocumentClient() = default;
    virtual QCoro::Task<DocumentSnapshot> get(QString path) = 0;
    // Writes the whole document (replacing what was there).
    virtual QCoro::Task<void> set(QString path, DocumentData data) = 0;
    // Changes the given fields of an existing document; a missing document fails
    // with "not-found".
    virtual QCoro::Task<void> update(QString path, DocumentData fields) = 0;
    // Makes a new document with an id chosen by the store and gives its path.
    virtual QCoro::Task<QString> create(QString collection, DocumentData data) = 0;
    virtual std::unique_ptr<DocumentWatch> watch(QString path) = 0;
};
