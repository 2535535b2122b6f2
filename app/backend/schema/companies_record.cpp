/*
 * Builds typed company records from cloud documents, and the map for a new company. A snapshot, a
 * live watch and a plain map all end in the one private constructor: the base normalises the map,
 * then the readers check each field. A value of the wrong kind throws there, so no half-read
 * record gets out.
 */
#include "companies_record.h"

CompaniesRecord::CompaniesRecord(const QVariantMap &data, const DocumentReference &reference)
    : FirestoreRecord(data, reference)
{
    m_companyName = readText(QStringLiteral("company_name"));
    m_domain = readText(QStringLiteral("domain"));
    m_adminUid = readText(QStringLiteral("admin_uid"));
    m_plan = readText(QStringLiteral("plan"));
    // An absent count reads as 0. A stored 5.0 is accepted as 5, while 5.5 throws.
    m_maxSeats = readInteger(QStringLiteral("max_seats"));
    m_activeSeatsCount = readInteger(QStringLiteral("active_seats_count"));
    m_subscriptionStatus = readText(QStringLiteral("subscription_status"));
    m_createdAt = readDateTime(QStringLiteral("created_at"));
    m_encryptedVault = readText(QStringLiteral("encrypted_vault"));
    m_pendingPlanChange = readText(QStringLiteral("pending_plan_change"));
    m_pendingPlanEffectiveAt = readDateTime(QStringLiteral("pending_plan_effective_at"));
    m_stripeSubscriptionId = readText(QStringLiteral("stripe_subscription_id"));
    m_cancelEffectiveAt = readDateTime(QStringLiteral("cancel_effective_at"));
}

CompaniesRecord CompaniesRecord::fromSnapshot(const DocumentSnapshot &snapshot)
{
    return CompaniesRecord(snapshotData(snapshot), DocumentReference{snapshot.path});
}

CompaniesRecord CompaniesRecord::getDocumentFromData(const QVariantMap &data, const DocumentReference &reference)
{
    return CompaniesRecord(data, reference);
}

std::unique_ptr<DocumentWatch> CompaniesRecord::getDocument(const DocumentReference &reference, QObject *context,
                                                            std::function<void(const CompaniesRecord &)> onRecord,
                                                            std::function<void(const QString &)> onError)
{
    // The caller owns the returned watch; destroying it ends the callbacks.
    return watchRecord<CompaniesRecord>(reference, context, std::move(onRecord), std::move(onError));
}

size_t qHash(const CompaniesRecord &record, size_t seed)
{
    // Hashes the path alone to agree with operator==, which compares references: equal records
    // must have equal hashes.
    return qHash(record.reference().path, seed);
}

DocumentReference companyRef(const QString &companyId)
{
    // Without the substitute an empty id would give "companies/", a path with no id part. The id
    // "acme" gives "companies/acme".
    return {CompaniesRecord::collection() + QLatin1Char('/')
            + (companyId.isEmpty() ? QStringLiteral("_none_") : companyId)};
}

QVariantMap createCompaniesRecordData(const std::optional<QString> &adminUid, const std::optional<QString> &companyName,
                                      const std::optional<QDateTime> &createdAt, const std::optional<QString> &domain,
                                      const std::optional<QString> &plan)
{
    QVariantMap data;
    if (companyName)
        data.insert(QStringLiteral("company_name"), *companyName);
    if (domain)
        data.insert(QStringLiteral("domain"), *domain);
    if (adminUid)
        data.insert(QStringLiteral("admin_uid"), *adminUid);
    if (plan)
        data.insert(QStringLiteral("plan"), *plan);
    // These three values are written whatever the arguments. A new company starts with no seats
    // allowed, one in use, and a status that waitForCompanyActivation does not take as active.
    data.insert(QStringLiteral("max_seats"), qint64(0));
    data.insert(QStringLiteral("active_seats_count"), qint64(1));
    data.insert(QStringLiteral("subscription_status"), QStringLiteral("pending_payment"));
    if (createdAt)
        data.insert(QStringLiteral("created_at"), *createdAt);
    return mapToFirestore(data);
}
