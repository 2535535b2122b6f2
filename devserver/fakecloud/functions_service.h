#pragma once

#include "account_type_resolver.h"
#include "callable_group.h"
#include "fake_cloud_server.h"
#include "reply_faults.h"

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

namespace fakecloud {

class DocumentsService;

// Callable functions: POST <prefix>/<region>-<project>/<name> with {"data": ...}, reply
// {"result": ...} or {"error": {"status", "message"}}. Built in:
//   resolveAccountType  (signed in) {"accountType", "companyId"}: see AccountTypeResolver
//   getZdrModels        {"modelIds": the configured list}
// and those of the groups added (billing_functions.h, company_functions.h).
// Any callable's reply can be set by a test; a callable that is neither built in nor set
// answers 404 with an HTML page before anything else is looked at, as the real service
// does for a function that does not exist.
class FunctionsService : public FakeService
{
public:
    // A reply set by a test: its status and body, sent after `fault` (delay, hang, ...).
    struct CannedReply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> extraHeaders; // e.g. a Location
        ReplyFault fault;
    };

    FunctionsService(QString projectId, std::shared_ptr<DocumentsService> documents, UidResolver resolveUid = {});

    static QByteArray defaultPrefix() { return "/functions"; }

    void setUidResolver(UidResolver resolveUid) { m_resolveUid = std::move(resolveUid); }
    // How resolveAccountType learns the caller's e-mail and whether it is verified.
    void setCallerAccountLookup(CallerAccountLookup lookup) { m_accountTypes.setLookup(std::move(lookup)); }
    AccountTypeResolver &accountTypes() { return m_accountTypes; }
    ReplyScript handle(const HttpRequest &request, const QByteArray &subPath) override;

    // Test controls.
    void setReply(const QString &name, CannedReply reply);
    // A 200 reply of {"result": result}.
    void setResult(const QString &name, const QJsonValue &result);
    void clearReplies() { m_replies.clear(); }
    void addGroup(std::shared_ptr<CallableGroup> group) { m_groups.append(std::move(group)); }
    void setZdrModelIds(const QStringList &ids) { m_zdrModelIds = ids; }
    void queueFault(const ReplyFault &fault, int times = 1) { m_faults.push(fault, times); }
    void clearFaults() { m_faults.clear(); }

private:
    ReplyScript serve(const HttpRequest &request, const QByteArray &subPath);
    ReplyScript builtIn(const QString &name, const QString &uid, const QJsonValue &data, const HttpRequest &request);
    bool exists(const QString &name) const;

    QString m_projectId;
    std::shared_ptr<DocumentsService> m_documents;
    UidResolver m_resolveUid;
    QHash<QString, CannedReply> m_replies;
    QList<std::shared_ptr<CallableGroup>> m_groups;
    QStringList m_zdrModelIds;
    FaultQueue m_faults;
    AccountTypeResolver m_accountTypes;
};

} // namespace fakecloud
