/*
 * Declares a read-only view of one company document, with helpers to name, watch and create one.
 * The fields are filled once, during construction, and there are no setters; a later state of the
 * document arrives as a new record. Identity is the document's path, so two records of one company
 * are equal even when their data differs.
 */
#pragma once

#include "backend/schema/firestore_record.h"

// The cloud document of one company, companies/<id>.
class CompaniesRecord : public FirestoreRecord
{
public:
    static QString collection() { return QStringLiteral("companies"); }

    static CompaniesRecord fromSnapshot(const DocumentSnapshot &snapshot);
    static CompaniesRecord getDocumentFromData(const QVariantMap &data, const DocumentReference &reference);
    static std::unique_ptr<DocumentWatch> getDocument(const DocumentReference &reference, QObject *context,
                                                      std::function<void(const CompaniesRecord &)> onRecord,
                                                      std::function<void(const QString &)> onError);

    // The text getters give an empty text both for an absent key and for a stored empty text.
    QString companyName() const { return m_companyName; }
    QString domain() const { return m_domain; }
    QString adminUid() const { return m_adminUid; }
    QString plan() const { return m_plan; }
    qint64 maxSeats() const { return m_maxSeats; }
    qint64 activeSeatsCount() const { return m_activeSeatsCount; }
    QString subscriptionStatus() const { return m_subscriptionStatus; }
    // Holds no value when the key is absent or null, so test it before use.
    std::optional<QDateTime> createdAt() const { return m_createdAt; }
    // toString() leaves this key out, but data() still carries it.
    QString encryptedVault() const { return m_encryptedVault; }
    QString pendingPlanChange() const { return m_pendingPlanChange; }
    std::optional<QDateTime> pendingPlanEffectiveAt() const { return m_pendingPlanEffectiveAt; }
    QString stripeSubscriptionId() const { return m_stripeSubscriptionId; }
    std::optional<QDateTime> cancelEffectiveAt() const { return m_cancelEffectiveAt; }

    bool operator==(const CompaniesRecord &other) const { return reference() == other.reference(); }
    QString toString() const { return describe(QStringLiteral("CompaniesRecord")); }

private:
    // Private, so a record can only be made through the static functions above.
    CompaniesRecord(const QVariantMap &data, const DocumentReference &reference);

    QString m_companyName;
    QString m_domain;
    QString m_adminUid;
    QString m_plan;
    qint64 m_maxSeats = 0;
    qint64 m_activeSeatsCount = 0;
    QString m_subscriptionStatus;
    std::optional<QDateTime> m_createdAt;
    QString m_encryptedVault;
    QString m_pendingPlanChange;
    std::optional<QDateTime> m_pendingPlanEffectiveAt;
    QString m_stripeSubscriptionId;
    std::optional<QDateTime> m_cancelEffectiveAt;
};

size_t qHash(const CompaniesRecord &record, size_t seed = 0);

// companies/<id>; the empty id stands for no company and names "_none_".
DocumentReference companyRef(const QString &companyId);

// An argument without a value adds no key, while an empty text is written. Four of the arguments
// share one type, so the compiler does not notice a swapped order.
QVariantMap createCompaniesRecordData(const std::optional<QString> &adminUid, const std::optional<QString> &companyName,
                                      const std::optional<QDateTime> &createdAt, const std::optional<QString> &domain,
                                      const std::optional<QString> &plan);
