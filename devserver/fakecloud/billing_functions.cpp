/*
 * Answers the callables for a user's own credit, keys and account, working on typed document
 * fields under users/ and companies/ through the shared BillingState. call() checks the name, then
 * the caller, and hands over to one private method, which replies with a result or an error. Model
 * charges pile up in the state and reach the stored balance here only through refreshMyBalance, so
 * the checks that read "balance" see it as it was last written.
 */
#include "billing_functions.h"

#include "documents_service.h"
#include "reply_faults.h"

#include <QDateTime>
#include <QJsonObject>

namespace fakecloud {

namespace callableError {
ReplyScript invalidArgument(const QString &message)
{
    return errorReply(400, QStringLiteral("INVALID_ARGUMENT"), message);
}
ReplyScript permissionDenied(const QString &message)
{
    return errorReply(403, QStringLiteral("PERMISSION_DENIED"), message);
}
// Uses HTTP 400 just as invalidArgument does, so the HTTP code alone does not tell the two apart.
ReplyScript failedPrecondition(const QString &message)
{
    return errorReply(400, QStringLiteral("FAILED_PRECONDITION"), message);
}
ReplyScript notFound(const QString &message)
{
    return errorReply(404, QStringLiteral("NOT_FOUND"), message);
}
} // namespace callableError

// Wraps the value under "result" with HTTP 200. A refusal that is a normal answer, such as a
// starter credit already granted, travels this way too and not as an error.
ReplyScript callableResult(const QJsonValue &result)
{
    return ReplyScript::json(200, {{QStringLiteral("result"), result}});
}

namespace {

QString userPath(const QString &uid)
{
    return QStringLiteral("users/") + uid;
}

// A time field, stored as a timestamp or as an ISO text; nothing when absent or unreadable.
std::optional<QDateTime> timeOf(const QJsonObject &fields, const QString &key)
{
    // An absent field becomes an empty object and then an empty text, which parses to an invalid
    // time, so it ends in the same nullopt as an unreadable one.
    const QJsonObject value = fields.value(key).toObject();
    const QString text = value.contains(QStringLiteral("timestampValue"))
        ? value.value(QStringLiteral("timestampValue")).toString()
        : value.value(QStringLiteral("stringValue")).toString();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Why the user may not leave yet: they administer a company whose subscription has not
// ended (it is active, or its cancellation takes effect later). Nothing when they may.
std::optional<QString> runningCompanyRefusal(DocumentsService &documents, const QString &uid)
{
    // The clock is read once, so the companies in the loop are measured against the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString &path : documents.documentPaths(QStringLiteral("companies"))) {
        // A document that cannot be read counts as having no fields. Its admin_uid is then empty
        // and never matches, because call() has already turned away an empty uid.
        const QJsonObject company = documents.document(path).value_or(QJsonObject());
        if (BillingState::text(company, QStringLiteral("admin_uid")) != uid)
            continue;
        // A date decides before the status does. A future date refuses and is named in UTC,
        // whatever the server's time zone; a past date lets the user go even if the status still
        // reads "active"; with no date, an "active" status refuses.
        const std::optional<QDateTime> cancelAt = timeOf(company, QStringLiteral("cancel_effective_at"));
        if (cancelAt && *cancelAt > now)
            return QStringLiteral(
                       "Your company's subscription runs until %1. You can delete your account after that date.")
                .arg(cancelAt->toUTC().toString(QStringLiteral("d MMM yyyy")));
        if (!cancelAt && BillingState::text(company, QStringLiteral("subscription_status")) == QLatin1String("active"))
            return QStringLiteral("Cancel your company's subscription before you delete your account.");
    }
    return std::nullopt;
}

// Takes the user out of every company that lists them, freeing their seat.
void leaveCompanies(DocumentsService &documents, const QString &uid)
{
    for (const QString &path : documents.documentPaths(QStringLiteral("companies"))) {
        QStringList members = BillingState::texts(documents.document(path).value_or(QJsonObject()),
                                                  QStringLiteral("member_uids"));
        // removeAll gives the number of entries removed, so a company that does not list the user
        // is not written. Repeated entries go together: a, b, a without a leaves b and a count of
        // 1.
        if (!members.removeAll(uid))
            continue;
        // The count is taken from the remaining list and not lowered by one, which keeps the two
        // fields in step even if they differed before.
        documents.mergeFields(path,
                              {{QStringLiteral("member_uids"), typed::stringList(members)},
                               {QStringLiteral("active_seats_count"), typed::integer(members.size())}});
    }
}

} // namespace

BillingFunctions::BillingFunctions(std::shared_ptr<BillingState> state) : m_state(std::move(state))
{
}

QString BillingFunctions::checkoutPageUrl(const HttpRequest &request)
{
    QByteArray host = request.header("Host");
    if (host.isEmpty())
        host = "127.0.0.1";
    return QStringLiteral("http://") + QString::fromLatin1(host) + QStringLiteral("/checkout/{id}");
}

namespace {
// The order matters, because call() picks the method by index. A name put in the middle shifts
// those after it, and a name added at the end without its own branch would fall through to
// deleteMyAccount.
const QStringList kBillingCallables{QStringLiteral("claimStarterCredit"),
                                    QStringLiteral("refreshMyBalance"),
                                    QStringLiteral("createCreditCheckoutSession"),
                                    QStringLiteral("mintProvisionedKey"),
                                    QStringLiteral("getMyCompanyVault"),
                                    QStringLiteral("getDecryptedSessionKey"),
                                    QStringLiteral("deleteMyAccount")};
} // namespace

bool BillingFunctions::provides(const QString &name) const
{
    return kBillingCallables.contains(name);
}

std::optional<ReplyScript> BillingFunctions::call(const QString &name, const QString &uid, const QJsonValue &data,
                                                  const HttpRequest &request)
{
    const QStringList &names = kBillingCallables;
    // The name is checked before the caller, so a callable of another group gets nullopt and not a
    // sign-in error.
    if (!names.contains(name))
        return std::nullopt;
    // Past this point the uid is not empty. The private methods rely on that when they build
    // "users/<uid>" paths and do not check it again.
    if (uid.isEmpty())
        return unauthenticatedReply();
    if (name == names[0])
        return claimStarterCredit(uid);
    if (name == names[1])
        return refreshMyBalance(uid);
    if (name == names[2])
        return createCreditCheckoutSession(uid, data, request);
    if (name == names[3])
        return mintProvisionedKey(uid);
    if (name == names[4])
        return getMyCompanyVault(uid);
    if (name == names[5])
        return getDecryptedSessionKey(uid);
    return deleteMyAccount(uid, data);
}

ReplyScript BillingFunctions::claimStarterCredit(const QString &uid)
{
    const QJsonObject user = m_state->fieldsOf(userPath(uid));
    const auto refused = [](const QString &reason) {
        return callableResult(QJsonObject{{QStringLiteral("granted"), false},
                                          {QStringLiteral("amount"), 0},
                                          {QStringLiteral("reason"), reason}});
    };
    // This comes before the account type, so a user who had the credit and then changed type still
    // hears "already_granted". A user without a document has neither field and ends at
    // "not_eligible".
    if (BillingState::flag(user, QStringLiteral("starter_credit_granted")))
        return refused(QStringLiteral("already_granted"));
    // Only an individual account qualifies; its type is resolved only once the e-mail
    // address is verified.
    if (BillingState::text(user, QStringLiteral("account_type")) != QLatin1String("orvane_solo"))
        return refused(QStringLiteral("not_eligible"));
    const double amount = BillingState::starterCreditAmount();
    // The flag blocks a second grant, and the amount is stored because refreshMyBalance later adds
    // what the document says, not the current constant. A balance of 0 becomes 5 here.
    m_state->documents().mergeFields(
        userPath(uid),
        {{QStringLiteral("starter_credit_granted"), typed::boolean(true)},
         {QStringLiteral("starter_credit_amount"), typed::real(amount)},
         {QStringLiteral("balance"), typed::real(BillingState::number(user, QStringLiteral("balance")) + amount)}});
    return callableResult(QJsonObject{{QStringLiteral("granted"), true},
                                      {QStringLiteral("amount"), amount},
                                      {QStringLiteral("reason"), QStringLiteral("granted")}});
}

ReplyScript BillingFunctions::refreshMyBalance(const QString &uid)
{
    const QJsonObject user = m_state->fieldsOf(userPath(uid));
    const double starter = BillingState::flag(user, QStringLiteral("starter_credit_granted"))
        ? BillingState::number(user, QStringLiteral("starter_credit_amount"))
        : 0.0;
    // The balance is worked out afresh from its sources, so repeated calls give the same figure
    // while nothing else changes. A starter credit of 5, purchases of 20 and charges of 1.50 give
    // 23.50. It is not held at zero, so charges above the credit make it negative.
    const double balance = starter + BillingState::number(user, QStringLiteral("credits_purchased"))
        - m_state->chargedTo(uid);
    m_state->documents().mergeFields(userPath(uid), {{QStringLiteral("balance"), typed::real(balance)}});
    return callableResult(QJsonObject{{QStringLiteral("balance"), balance}});
}

ReplyScript BillingFunctions::createCreditCheckoutSession(const QString &uid, const QJsonValue &data,
                                                          const HttpRequest &request)
{
    const QJsonValue amount = data.toObject().value(QStringLiteral("creditAmount"));
    // Data that is missing or not an object has no creditAmount and is refused here, as is a
    // number sent as text, such as "50".
    if (!amount.isDouble())
        return callableError::invalidArgument(QStringLiteral("creditAmount must be a number."));
    // Both limits are themselves allowed: 20 and 10,000 pass, 19.99 and 10,000.01 do not.
    if (amount.toDouble() < 20)
        return callableError::invalidArgument(QStringLiteral("The minimum purchase is US$20."));
    if (amount.toDouble() > 10000)
        return callableError::invalidArgument(QStringLiteral("The maximum purchase is US$10,000."));
    // companyId stays empty, which is what marks a credit purchase for the checkout page and for
    // completeCheckout.
    BillingState::Checkout checkout;
    checkout.uid = uid;
    checkout.creditAmount = amount.toDouble();
    const QString page = checkoutPageUrl(request);
    // The page address goes in with "{id}" unfilled, since the id is only made inside. The state
    // fills in its own copy for the printer, and the reply fills in another below.
    const QString id = m_state->openCheckout(checkout, page);
    return callableResult(
        QJsonObject{{QStringLiteral("checkoutUrl"), QString(page).replace(QStringLiteral("{id}"), id)}});
}

ReplyScript BillingFunctions::mintProvisionedKey(const QString &uid)
{
    const QJsonObject user = m_state->fieldsOf(userPath(uid));
    // This reads the stored balance, so charges made since the last refreshMyBalance are not yet
    // counted. A missing user or field reads as 0 and is refused.
    if (BillingState::number(user, QStringLiteral("balance")) <= 0)
        return callableError::failedPrecondition(QStringLiteral("Buy credits before you send a prompt."));
    // Each call mints a new key and points the user's document at its vault. Earlier keys stay
    // tied to the uid, so what they were charged still lowers the balance. The reply does not
    // carry the key; getDecryptedSessionKey hands it out.
    const QString vault = m_state->sealKey(m_state->mintKeyFor(uid));
    m_state->documents().mergeFields(userPath(uid), {{QStringLiteral("encrypted_vault"), typed::string(vault)}});
    return callableResult(QJsonObject{{QStringLiteral("ok"), true}});
}

ReplyScript BillingFunctions::getMyCompanyVault(const QString &uid)
{
    const QString companyId = BillingState::text(m_state->fieldsOf(userPath(uid)), QStringLiteral("company_id"));
    if (companyId.isEmpty())
        return callableError::failedPrecondition(QStringLiteral("You are not part of a company."));
    const QString vault = BillingState::text(m_state->fieldsOf(QStringLiteral("companies/") + companyId),
                                             QStringLiteral("encrypted_vault"));
    // A company document that does not exist reads as an empty vault, so it gets this same
    // refusal.
    if (vault.isEmpty())
        return callableError::failedPrecondition(QStringLiteral("Your company has no key yet."));
    return callableResult(QJsonObject{{QStringLiteral("encryptedVault"), vault}});
}

ReplyScript BillingFunctions::getDecryptedSessionKey(const QString &uid)
{
    const QJsonObject user = m_state->fieldsOf(userPath(uid));
    const QString companyId = BillingState::text(user, QStringLiteral("company_id"));
    // Membership decides which vault is used, with no fallback: a member whose company has no key
    // is refused even when their own document holds a vault.
    const QString vault = companyId.isEmpty()
        ? BillingState::text(user, QStringLiteral("encrypted_vault"))
        : BillingState::text(m_state->fieldsOf(QStringLiteral("companies/") + companyId),
                             QStringLiteral("encrypted_vault"));
    const QString key = m_state->keyInVault(vault);
    // The key is empty when there is no vault, and also when the document's vault text was sealed
    // by another BillingState, since the keys are held in memory only.
    if (key.isEmpty())
        return callableError::failedPrecondition(QStringLiteral("No key is available."));
    m_state->noteIssuedKey(key);
    return callableResult(QJsonObject{{QStringLiteral("apiKey"), key}});
}

ReplyScript BillingFunctions::deleteMyAccount(const QString &uid, const QJsonValue &data)
{
    const QJsonValue forfeit = data.toObject().value(QStringLiteral("forfeitAccepted"));
    // The answer must be a real boolean even when there is nothing to lose; a missing value or the
    // text "true" is refused.
    if (!forfeit.isBool())
        return callableError::invalidArgument(QStringLiteral("forfeitAccepted must be a boolean."));
    const double balance = BillingState::number(m_state->fieldsOf(userPath(uid)), QStringLiteral("balance"));
    // Remainders below a cent do not need consent: 0.004 passes, 0.01 does not. A negative balance
    // passes as well.
    if (balance >= 0.01 && !forfeit.toBool())
        return callableError::failedPrecondition(
            QStringLiteral("Your balance of US$%1 would be lost. Accept to forfeit it.").arg(balance, 0, 'f', 2));
    if (const std::optional<QString> refusal = runningCompanyRefusal(m_state->documents(), uid))
        return callableError::failedPrecondition(*refusal);
    // The refusals are all settled before this first write, so a refused call leaves seats,
    // document and account as they were.
    leaveCompanies(m_state->documents(), uid);
    m_state->documents().removeDocument(userPath(uid));
    // The remover is optional, and calling an empty std::function would throw.
    if (m_removeAccount)
        m_removeAccount(uid);
    return callableResult(QJsonObject{{QStringLiteral("ok"), true}});
}

} // namespace fakecloud
