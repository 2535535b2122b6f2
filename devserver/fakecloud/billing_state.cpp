/*
 * Holds checkouts, minted keys and charges in memory and turns a paid checkout into changes to the
 * documents. A key first goes through mintKeyFor, which ties it to an owner, and then sealKey,
 * which files it behind a vault text; charges are later added up by way of that owner. Checkout
 * ids and vault texts draw on one serial counter. The maps are not saved here, so a new instance
 * knows no earlier checkout, key or charge.
 */
#include "billing_state.h"

#include "documents_service.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace fakecloud {

BillingState::BillingState(std::shared_ptr<DocumentsService> documents)
    : m_documents(std::move(documents))
{
}

QString BillingState::openCheckout(Checkout checkout, const QString &pageUrl)
{
    // sealKey raises the same counter, so ids are unique but may skip numbers: if one key was
    // sealed first, the first checkout is "cs_demo_2".
    const QString id = QStringLiteral("cs_demo_%1").arg(++m_serial);
    m_checkouts.insert(id, std::move(checkout));
    m_lastCheckoutId = id;
    if (m_printer)
        m_printer(QString(pageUrl).replace(QStringLiteral("{id}"), id));
    return id;
}

std::optional<BillingState::Checkout> BillingState::checkout(const QString &id) const
{
    const auto found = m_checkouts.constFind(id);
    if (found == m_checkouts.constEnd())
        return std::nullopt;
    return *found;
}

bool BillingState::completeCheckout(const QString &id)
{
    const auto found = m_checkouts.find(id);
    // An unknown id and a paid checkout both give false. The paid mark is set on the stored entry
    // before the documents change, so a second payment cannot add credit again.
    if (found == m_checkouts.end() || found->paid)
        return false;
    found->paid = true;
    if (found->companyId.isEmpty()) {
        const QString path = QStringLiteral("users/") + found->uid;
        const QJsonObject user = fieldsOf(path);
        // Both fields must rise together: refreshMyBalance rebuilds the balance from
        // credits_purchased, while the balance itself makes the credit usable at once. With a
        // starter credit of 5 and no charges, buying 20 gives 20 and 25, and a refresh also gives
        // 25.
        m_documents->mergeFields(
            path, {{QStringLiteral("credits_purchased"), typed::real(number(user, QStringLiteral("credits_purchased"))
                                                                     + found->creditAmount)},
                   {QStringLiteral("balance"), typed::real(number(user, QStringLiteral("balance")) + found->creditAmount)}});
        return true;
    }
    const QString path = QStringLiteral("companies/") + found->companyId;
    // The plan is stored as it was ordered, suffix included, while the seats come from its base
    // name: "team_two_annual" gives 10. An unknown plan gives 0 seats.
    m_documents->mergeFields(path, {{QStringLiteral("subscription_status"), typed::string(QStringLiteral("active"))},
                                    {QStringLiteral("plan"), typed::string(found->plan)},
                                    {QStringLiteral("max_seats"), typed::integer(seatsOf(found->plan).value_or(0))},
                                    {QStringLiteral("is_annual"), typed::boolean(found->isAnnual)}});
    return true;
}

QString BillingState::sealKey(const QString &key)
{
    // The vault names the key by a digest, so a document read never shows the key.
    const QString vault = QStringLiteral("vault-v1:")
                          + QString::fromLatin1(QCryptographicHash::hash((key + QString::number(++m_serial)).toUtf8(),
                                                                         QCryptographicHash::Sha256)
                                                    .toBase64());
    // A digest cannot be turned back, so this entry is the only way from the vault to its key. The
    // serial in the digest gives the same key a different vault text each time it is sealed.
    m_keysByVault.insert(vault, key);
    return vault;
}

QString BillingState::mintKeyFor(const QString &uid)
{
    // Padding to 16 hex digits keeps the keys the same length: a random value of 255 ends in
    // "00000000000000ff".
    const QString key = QStringLiteral("rk-v1-demo%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    m_uidByKey.insert(key, uid);
    return key;
}

void BillingState::charge(const QString &key, double cost)
{
    // A key that was not minted here has no owner to bill, so its cost is ignored.
    if (m_uidByKey.contains(key))
        m_charged[key] += cost;
}

double BillingState::chargedTo(const QString &uid) const
{
    double total = 0;
    // An owner may have several keys, as each mint adds one, so the whole map is searched. Keys
    // charged 0.25 and 0.50 give 0.75, and a key never used adds 0.
    for (auto it = m_uidByKey.constBegin(); it != m_uidByKey.constEnd(); ++it) {
        if (it.value() == uid)
            total += m_charged.value(it.key());
    }
    return total;
}

std::optional<int> BillingState::seatsOf(const QString &plan)
{
    // The top of each plan's seat range.
    static const QHash<QString, int> seats{{QStringLiteral("team_one"), 5},    {QStringLiteral("team_two"), 10},
                                           {QStringLiteral("team_three"), 15}, {QStringLiteral("business"), 50},
                                           {QStringLiteral("enterprise"), 100}, {QStringLiteral("enterprise_plus"), 200}};
    QString key = plan;
    // "team_one_monthly" loses its ending, becomes "team_one" and gives 5. A name without either
    // ending is looked up as it stands.
    for (const QLatin1String suffix : {QLatin1String("_monthly"), QLatin1String("_annual")}) {
        if (key.endsWith(suffix))
            key.chop(suffix.size());
    }
    const auto found = seats.constFind(key);
    if (found == seats.constEnd())
        return std::nullopt;
    return *found;
}

double BillingState::number(const QJsonObject &fields, const QString &key)
{
    const QJsonObject value = fields.value(key).toObject();
    if (value.contains(QStringLiteral("doubleValue")))
        return value.value(QStringLiteral("doubleValue")).toDouble();
    return value.value(QStringLiteral("integerValue")).toVariant().toDouble();
}

bool BillingState::flag(const QJsonObject &fields, const QString &key)
{
    return fields.value(key).toObject().value(QStringLiteral("booleanValue")).toBool();
}

QString BillingState::text(const QJsonObject &fields, const QString &key)
{
    return fields.value(key).toObject().value(QStringLiteral("stringValue")).toString();
}

QStringList BillingState::texts(const QJsonObject &fields, const QString &key)
{
    QStringList out;
    const QJsonArray values =
        fields.value(key).toObject().value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray();
    // An entry that is not a string becomes an empty text and keeps its place, so the list is as
    // long as the stored array.
    for (const QJsonValue &value : values)
        out.append(value.toObject().value(QStringLiteral("stringValue")).toString());
    return out;
}

QJsonObject BillingState::fieldsOf(const QString &path) const
{
    return m_documents->document(path).value_or(QJsonObject());
}

} // namespace fakecloud
