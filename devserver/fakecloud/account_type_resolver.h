#pragma once

#include "caller_account.h"
#include "fake_cloud_server.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace fakecloud {

class DocumentsService;

// The callable resolveAccountType. An unverified (or unknown) caller is refused with
// "failed-precondition". A verified caller gets the type resolved or granted earlier,
// kept here and never read back from the caller's own document (which the caller may
// write); else "corp_member" of the active company whose "domain" is the e-mail's
// domain and that has a free seat (the caller joins "member_uids" and takes the seat);
// else "orvane_solo" without a company. The answer is remembered.
class AccountTypeResolver
{
public:
    AccountTypeResolver(std::shared_ptr<DocumentsService> documents, CallerAccountLookup lookup);

    void setLookup(CallerAccountLookup lookup) { m_lookup = std::move(lookup); }
    ReplyScript resolve(const QString &uid);
    // What an earlier step of the service (such as a company's checkout) granted.
    void grant(const QString &uid, const QString &accountType, const QString &companyId);

private:
    std::optional<QString> joinCompanyOfDomain(const QString &uid, const QString &domain);

    std::shared_ptr<DocumentsService> m_documents;
    CallerAccountLookup m_lookup;
    QHash<QString, QPair<QString, QString>> m_resolved; // uid -> (type, company id)
};

} // namespace fakecloud
