/*
 * Fills the typed view of a user document and assembles the map for writing one. Snapshots from a
 * single read or a watch go through fromSnapshot, which refuses a missing document before the
 * constructor reads the fields. Writing runs the other way: the given values are put under their
 * stored names, then converted by mapToFirestore.
 */
#include "users_record.h"

UsersRecord::UsersRecord(const QVariantMap &data, const DocumentReference &reference)
    : FirestoreRecord(data, reference)
{
    // The keys are the stored names and mix two spellings, such as "photo_url" and
    // "shortDescription". A misspelt key does not fail; it reads as absent.
    m_email = readText(QStringLiteral("email"));
    m_displayName = readText(QStringLiteral("display_name"));
    m_photoUrl = readText(QStringLiteral("photo_url"));
    m_uid = readText(QStringLiteral("uid"));
    m_createdTime = readDateTime(QStringLiteral("created_time"));
    m_phoneNumber = readText(QStringLiteral("phone_number"));
    m_shortDescription = readText(QStringLiteral("shortDescription"));
    m_lastActiveTime = readDateTime(QStringLiteral("last_active_time"));
    m_title = readText(QStringLiteral("title"));
    m_openRouterKey = readText(QStringLiteral("openRouterKey"));
    m_role = readText(QStringLiteral("role"));
    m_monthlySpend = readReal(QStringLiteral("monthly_spend"));
    m_balance = readReal(QStringLiteral("balance"));
    m_accountType = readText(QStringLiteral("account_type"));
    m_companyId = readText(QStringLiteral("company_id"));
    m_encryptedVault = readText(QStringLiteral("encrypted_vault"));
    m_country = readText(QStringLiteral("country"));
    // An absent flag reads as false, and a stored 1 throws.
    m_starterCreditGranted = readFlag(QStringLiteral("starter_credit_granted"));
    m_starterCreditAmount = readReal(QStringLiteral("starter_credit_amount"));
}

UsersRecord UsersRecord::fromSnapshot(const DocumentSnapshot &snapshot)
{
    return UsersRecord(snapshotData(snapshot), DocumentReference{snapshot.path});
}

UsersRecord UsersRecord::getDocumentFromData(const QVariantMap &data, const DocumentReference &reference)
{
    return UsersRecord(data, reference);
}

// The reference is taken by value so that the coroutine owns its copy across the suspension, even
// if the caller passed a temporary.
QCoro::Task<UsersRecord> UsersRecord::getDocumentOnce(DocumentReference reference)
{
    const DocumentSnapshot snapshot = co_await PlatformServices::documents().get(reference.path);
    co_return fromSnapshot(snapshot);
}

std::unique_ptr<DocumentWatch> UsersRecord::getDocument(const DocumentReference &reference, QObject *context,
                                                        std::function<void(const UsersRecord &)> onRecord,
                                                        std::function<void(const QString &)> onError)
{
    // When context is destroyed Qt drops the connections, so neither callback runs again even if
    // the watch lives on.
    return watchRecord<UsersRecord>(reference, context, std::move(onRecord), std::move(onError));
}

size_t qHash(const UsersRecord &record, size_t seed)
{
    return qHash(record.reference().path, seed);
}

QVariantMap createUsersRecordData(const UsersRecordValues &values)
{
    QVariantMap data;
    // Tests whether a value was given, not whether it is empty, so an empty text is still written.
    // The optional is unwrapped first, so the map holds a plain text or date-time.
    const auto put = [&data](const char *key, const auto &value) {
        if (value)
            data.insert(QString::fromLatin1(key), QVariant::fromValue(*value));
    };
    // Balance, role and the starter credit fields have no entry here, so the map built never
    // carries them.
    put("email", values.email);
    put("display_name", values.displayName);
    put("photo_url", values.photoUrl);
    put("uid", values.uid);
    put("created_time", values.createdTime);
    put("phone_number", values.phoneNumber);
    put("account_type", values.accountType);
    put("company_id", values.companyId);
    put("country", values.country);
    return mapToFirestore(data);
}
