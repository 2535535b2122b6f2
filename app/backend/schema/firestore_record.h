#pragma once

#include "backend/schema/firestore_util.h"
#include "document_client.h"
#include "platform_services.h"

#include <QDateTime>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

// The base of the typed, read-only views of cloud documents. Each typed field is
// checked when the record is made: a stored value of another kind than its field
// makes the record fail with RecordError.
class FirestoreRecord
{
public:
    const QVariantMap &data() const { return m_data; }
    const DocumentReference &reference() const { return m_reference; }

protected:
    FirestoreRecord(QVariantMap data, DocumentReference reference);

    // Field readers; each throws RecordError for a value of another kind and gives the
    // value of an absent key otherwise.
    QString readText(const QString &key) const;
    double readReal(const QString &key) const;
    qint64 readInteger(const QString &key) const;
    bool readFlag(const QString &key) const;
    std::optional<QDateTime> readDateTime(const QString &key) const;

    // The text form, with the keys that hold secrets left out.
    QString describe(const QString &kind) const;

private:
    QVariantMap m_data;
    DocumentReference m_reference;
};

// A snapshot of a missing document cannot make a record.
QVariantMap snapshotData(const DocumentSnapshot &snapshot);

// Watches a document and hands every snapshot to onRecord as a record, or its error
// (including a missing document or data of the wrong kind) to onError.
template<typename Record>
std::unique_ptr<DocumentWatch> watchRecord(const DocumentReference &reference, QObject *context,
                                           std::function<void(const Record &)> onRecord,
                                           std::function<void(const QString &)> onError)
{
    auto watch = PlatformServices::documents().watch(reference.path);
    QObject::connect(watch.get(), &DocumentWatch::snapshot, context,
                     [onRecord, onError](const DocumentSnapshot &snapshot) {
                         std::optional<Record> record;
                         try {
                             record = Record::fromSnapshot(snapshot);
                         } catch (const RecordError &error) {
                             onError(QString::fromUtf8(error.what()));
                             return;
                         }
                         onRecord(*record);
                     });
    QObject::connect(watch.get(), &DocumentWatch::failed, context,
                     [onError](const QString &, const QString &message) { onError(message); });
    return watch;
}
