/*
 * Declares a read-only view of one user document and the set of values for writing one. Reading
 * and writing use separate types: UsersRecord comes from its static functions with each field
 * already checked, while UsersRecordValues is a plain struct the caller fills and passes to
 * createUsersRecordData. A record does not follow later changes; a watch delivers a new record for
 * each readable snapshot.
 */
#pragma once

#include "backend/schema/firestore_record.h"

// The cloud document of one user, users/<uid>.
class UsersRecord : public FirestoreRecord
{
public:
    static QString collection() { return QStringLiteral("users"); }
    // The uid is joined as it stands, so it must not be empty if the path is to name a document:
    // "u1" gives "users/u1".
    static DocumentReference referenceFor(const QString &uid) { return {collection() + QLatin1Char('/') + uid}; }

    // Throws RecordError for a missing document or a value of the wrong kind.
    static UsersRecord fromSnapshot(const DocumentSnapshot &snapshot);
    // There is no existence check here: an empty map gives a record with empty texts, zeros and no
    // dates.
    static UsersRecord getDocumentFromData(const QVariantMap &data, const DocumentReference &reference);
    // Reads the document once. Throws DocumentError or RecordError.
    static QCoro::Task<UsersRecord> getDocumentOnce(DocumentReference reference);
    // One record per snapshot of the document.
    static std::unique_ptr<DocumentWatch> getDocument(const DocumentReference &reference, QObject *context,
                                                      std::function<void(const UsersRecord &)> onRecord,
                                                      std::function<void(const QString &)> onError);

    QString email() const { return m_email; }
    QString displayName() const { return m_displayName; }
    QString photoUrl() const { return m_photoUrl; }
    QString uid() const { return m_uid; }
    // Without a value when the key is absent or null.
    std::optional<QDateTime> createdTime() const { return m_createdTime; }
    QString phoneNumber() const { return m_phoneNumber; }
    QString shortDescription() const { return m_shortDescription; }
    std::optional<QDateTime> lastActiveTime() const { return m_lastActiveTime; }
    QString title() const { return m_title; }
    // toString() leaves this key out, but data() still carries it, so do not print that map
    // directly.
    QString openRouterKey() const { return m_openRouterKey; }
    QString role() const { return m_role; }
    double monthlySpend() const { return m_monthlySpend; }
    // 0 can mean a stored zero or an absent key; data() tells them apart.
    double balance() const { return m_balance; }
    QString accountType() const { return m_accountType; }
    QString companyId() const { return m_companyId; }
    QString encryptedVault() const { return m_encryptedVault; }
    QString country() const { return m_country; }
    bool starterCreditGranted() const { return m_starterCreditGranted; }
    double starterCreditAmount() const { return m_starterCreditAmount; }

    // Tells an absent key from a stored empty text, which email() cannot, as it gives an empty
    // text for both. A stored null counts as present.
    bool hasEmail() const { return data().contains(QStringLiteral("email")); }
    bool hasDisplayName() const { return data().contains(QStringLiteral("display_name")); }

    // Same document, whatever the data.
    bool operator==(const UsersRecord &other) const { return reference() == other.reference(); }
    QString toString() const { return describe(QStringLiteral("UsersRecord")); }

private:
    // Private, so every new record passes through the static functions above.
    UsersRecord(const QVariantMap &data, const DocumentReference &reference);

    QString m_email;
    QString m_displayName;
    QString m_photoUrl;
    QString m_uid;
    std::optional<QDateTime> m_createdTime;
    QString m_phoneNumber;
    QString m_shortDescription;
    std::optional<QDateTime> m_lastActiveTime;
    QString m_title;
    QString m_openRouterKey;
    QString m_role;
    double m_monthlySpend = 0;
    double m_balance = 0;
    QString m_accountType;
    QString m_companyId;
    QString m_encryptedVault;
    QString m_country;
    bool m_starterCreditGranted = false;
    double m_starterCreditAmount = 0;
};

// Depends on the path only, so in a QSet two snapshots of the same user count as one entry.
size_t qHash(const UsersRecord &record, size_t seed = 0);

// The data of a user document to write; only the values given are present (an empty
// text is a value).
struct UsersRecordValues
{
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> photoUrl;
    std::optional<QString> uid;
    // No time is filled in when this is left out; the map then has no "created_time".
    std::optional<QDateTime> createdTime;
    std::optional<QString> phoneNumber;
    std::optional<QString> accountType;
    std::optional<QString> companyId;
    std::optional<QString> country;
};
// Only builds the map; writing it is up to the caller. An empty email and the uid "u1" give two
// keys, and a default-constructed struct gives an empty map.
QVariantMap createUsersRecordData(const UsersRecordValues &values);
