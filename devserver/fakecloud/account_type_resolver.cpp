/*
 * Settles a caller's account type and company, and answers later calls for the same uid from
 * m_resolved. resolve() checks the caller first and searches the companies only when the map has
 * no entry for the uid; that search also writes the seat taken to the company's document. grant()
 * fills the same map directly, so it decides what the next resolve() replies.
 */
#include "account_type_resolver.h"

#include "documents_service.h"
#include "reply_faults.h"

#include <QJsonArray>

namespace fakecloud {


AccountTypeResolver::AccountTypeResolver(std::shared_ptr<DocumentsService> documents, CallerAccountLookup lookup)
    : m_documents(std::move(documents))
    , m_lookup(std::move(lookup))
{
}

void AccountTypeResolver::grant(const QString &uid, const QString &accountType, const QString &companyId)
{
    // Replaces an earlier entry for the uid; no company document is touched.
    m_resolved.insert(uid, {accountType, companyId});
}

ReplyScript AccountTypeResolver::resolve(const QString &uid)
{
    const std::optional<CallerAccount> account = m_lookup ? m_lookup(uid) : std::nullopt;
    // Checked before the map, so even a granted uid is refused while unverified.
    if (!account || !account->emailVerified)
        return errorReply(400, QStringLiteral("FAILED_PRECONDITION"), QStringLiteral("The e-mail address is not verified."));
    // Without this check a repeated call would append the uid again and take a second seat.
    if (!m_resolved.contains(uid)) {
        const QString domain = account->email.section(QLatin1Char('@'), -1).toLower();
        const std::optional<QString> companyId = joinCompanyOfDomain(uid, domain);
        m_resolved.insert(uid, companyId ? qMakePair(QStringLiteral("corp_member"), *companyId)
                                         : qMakePair(QStringLiteral("orvane_solo"), QString()));
    }
    const QPair<QString, QString> resolved = m_resolved.value(uid);
    return ReplyScript::json(200, {{QStringLiteral("result"), QJsonObject{{QStringLiteral("accountType"), resolved.first},
                                                                           {QStringLiteral("companyId"), resolved.second}}}});
}

std::optional<QString> AccountTypeResolver::joinCompanyOfDomain(const QString &uid, const QString &domain)
{
    // An empty domain would otherwise match a company whose "domain" is empty.
    if (!m_documents || domain.isEmpty())
        return std::nullopt;
    for (const QString &path : m_documents->documentPaths(QStringLiteral("companies"))) {
        const QJsonObject fields = m_documents->document(path).value_or(QJsonObject());
        const qint64 seatsTaken = typed::integerOf(fields, QStringLiteral("active_seats_count"));
        // With max_seats 5, a count of 4 still admits the caller and 5 does not.
        if (typed::textOf(fields, QStringLiteral("domain")).toLower() != domain
            || typed::textOf(fields, QStringLiteral("subscription_status")) != QLatin1String("active")
            || seatsTaken >= typed::integerOf(fields, QStringLiteral("max_seats")))
            continue;
        QStringList members = typed::textsOf(fields, QStringLiteral("member_uids"));
        members.append(uid);
        m_documents->mergeFields(path, {{QStringLiteral("member_uids"), typed::stringList(members)},
                                        {QStringLiteral("active_seats_count"), typed::integer(seatsTaken + 1)}});
        // Drops the collection name: "companies/acme" gives "acme".
        return path.section(QLatin1Char('/'), 1);
    }
    return std::nullopt;
}

} // namespace fakecloud
