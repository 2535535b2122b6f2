#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace fakecloud {

class DocumentsService;

// What the billing and company callables share: checkout sessions waiting for their
// pay link, the AI keys minted for users and companies, and what the demo models
// charged to each key. Balances, plans, seats and vaults live in the documents.
class BillingState
{
public:
    struct Checkout
    {
        QString uid;
        QString companyId; // empty: a credit purchase
        double creditAmount = 0;
        QString plan;
        bool isAnnual = false;
        bool paid = false;
    };

    explicit BillingState(std::shared_ptr<DocumentsService> documents);

    DocumentsService &documents() { return *m_documents; }

    // Opens a checkout and gives its id; the printer (if set) is told its page address.
    QString openCheckout(Checkout checkout, const QString &pageUrl);
    std::optional<Checkout> checkout(const QString &id) const;
    QString lastCheckoutId() const { return m_lastCheckoutId; }
    // Pays a checkout once: credits raise the buyer's balance, a plan makes the
    // company "active" with its seats. False for an unknown or paid one.
    bool completeCheckout(const QString &id);

    // A new AI key for the owner ("users/<uid>" or "companies/<id>") behind a vault
    // text that does not contain it; gives the vault text.
    QString sealKey(const QString &key);
    QString keyInVault(const QString &vault) const { return m_keysByVault.value(vault); }
    QString mintKeyFor(const QString &uid);
    void dropVault(const QString &vault) { m_keysByVault.remove(vault); }
    // What a demo model's answer cost, charged to the key it was sent with.
    void charge(const QString &key, double cost);
    double chargedTo(const QString &uid) const;

    // Seats that a plan key buys; nothing for an unknown key. "_monthly" and "_annual"
    // after a key name the same plan.
    static std::optional<int> seatsOf(const QString &plan);
    static double starterCreditAmount() { return 5.0; }

    void setCheckoutPrinter(std::function<void(const QString &pageUrl)> printer) { m_printer = std::move(printer); }

    // Typed field readers of a document's fields.
    static double number(const QJsonObject &fields, const QString &key);
    static bool flag(const QJsonObject &fields, const QString &key);
    static QString text(const QJsonObject &fields, const QString &key);
    static QStringList texts(const QJsonObject &fields, const QString &key);
    QJsonObject fieldsOf(const QString &path) const;

private:
    std::shared_ptr<DocumentsService> m_documents;
    QHash<QString, Checkout> m_checkouts;
    QString m_lastCheckoutId;
    QHash<QString, QString> m_keysByVault;
    QHash<QString, QString> m_uidByKey; // keys minted for users
    QHash<QString, double> m_charged;   // by key
    std::function<void(const QString &)> m_printer;
    int m_serial = 0;
};

} // namespace fakecloud
