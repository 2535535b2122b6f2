#pragma once

#include "fake_cloud_server.h"
#include "reply_faults.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace fakecloud {

// The document store's REST protocol for the collections "users" and "companies":
//   GET   .../v1/projects/<project>/databases/(default)/documents/<collection>/<id>
//   PATCH same address: the whole document; with updateMask.fieldPaths=... only those
//         fields, and with currentDocument.exists=true only an existing document
//   POST  .../documents/<collection>: a new document with an id of the store's choosing
// Documents are kept in memory as their typed "fields" objects.
//
// Access: a signed-in user reads and writes their own users/<uid>; a company document is
// readable by its admin_uid and by the uids in its "member_uids" list, writable by its
// admin, and a user may create one that names them as admin. The service's own fields
// (balances, credits bought, vaults, spend, starter credit, subscription state) change
// only through the test controls below; a new company may carry only their initial values.
class DocumentsService : public FakeService
{
public:
    explicit DocumentsService(QString projectId = QStringLiteral("orvane-dev"), UidResolver resolveUid = {});

    static QByteArray defaultPrefix() { return "/documents"; }

    void setUidResolver(UidResolver resolveUid) { m_resolveUid = std::move(resolveUid); }
    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;

    // Test controls; they pass no access rule. Paths are "collection/id", fields the
    // typed values of the protocol.
    void putDocument(const QString &path, const QJsonObject &fields);
    void mergeFields(const QString &path, const QJsonObject &fields);
    void removeDocument(const QString &path);
    std::optional<QJsonObject> document(const QString &path) const;
    QStringList documentPaths(const QString &collection) const;
    void clear();
    void queueFault(const ReplyFault &fault, int times = 1) { m_faults.push(fault, times); }
    void clearFaults() { m_faults.clear(); }

    // The text of a typed string value of a document's top-level field, or nothing.
    std::optional<QString> stringField(const QString &path, const QString &key) const;

private:
    ReplyScript serve(const HttpRequest &request, const QByteArray &subPath);
    QString documentName(const QString &path) const;
    QJsonObject documentReply(const QString &path) const;

    QString m_projectId;
    UidResolver m_resolveUid;
    QHash<QString, QJsonObject> m_documents;
    FaultQueue m_faults;
};

// Typed values for the test controls and the demo data.
namespace typed {
QJsonObject string(const QString &text);
QJsonObject integer(qint64 number);
QJsonObject real(double number);
QJsonObject boolean(bool flag);
QJsonObject stringList(const QStringList &texts);
// Reading a document's fields back: a missing field or another kind gives "", 0 or an
// empty list.
QString textOf(const QJsonObject &fields, const QString &key);
QStringList textsOf(const QJsonObject &fields, const QString &key);
qint64 integerOf(const QJsonObject &fields, const QString &key);
} // namespace typed

} // namespace fakecloud
