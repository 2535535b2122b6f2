/*
 * Answers the callables about a company by reading and merging fields of the "users/" and
 * "companies/" documents held in the shared BillingState. call() picks a handler by name and turns
 * away callers without a uid. The handlers that change something resolve the company through a
 * helper that gives either its document path or a finished refusal, and they write only once that
 * refusal is ruled out. No copy of a document is kept between calls, so each call works on what
 * the state holds at that moment.
 */
#include "company_functions.h"

#include "billing_functions.h"
#include "documents_service.h"
#include "reply_faults.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace fakecloud {

namespace {

// The trailing slash belongs to the constant: an id is appended to make a path, and
// path.mid(kCompanies.size()) takes it off again, so "companies/c1" gives back "c1".
const QString kCompanies = QStringLiteral("companies/");

// The end of the current payment period, as a document timestamp.
QJsonObject endOfPeriod()
{
    // Counted from the moment of the call, 30 days on. Being UTC, the ISO text ends in "Z" and
    // reads the same whatever the machine's time zone.
    return {{QStringLiteral("timestampValue"), QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate)}};
}

} // namespace

CompanyFunctions::CompanyFunctions(std::shared_ptr<BillingState> state) : m_state(std::move(state))
{
}

// The anchors \A and \z make the whole text match, and \z, unlike $, does not let a trailing line
// break through. With the 6 characters of the prefix, an accepted key is 22 to 134 characters
// long.
bool CompanyFunctions::isWellFormedKey(const QString &key)
{
    // The prefix is the one the key input's hint shows.
    static const QRegularExpression form(QStringLiteral("\\Ark-v1-[A-Za-z0-9]{16,128}\\z"));
    return form.match(key).hasMatch();
}

// The names here and those that call() accepts are the same seven, kept in two places, so a new
// callable has to be added to both.
bool CompanyFunctions::provides(const QString &name) const
{
    static const QStringList names{QStringLiteral("changeCorporatePlan"),
                                   QStringLiteral("cancelCorporateSubscription"),
                                   QStringLiteral("revokeMember"),
                                   QStringLiteral("setCompanyProvisioningKey"),
                                   QStringLiteral("createCorporateCheckout"),
                                   QStringLiteral("listCompanyMembers"),
                                   QStringLiteral("clearCompanyProvisioningKey")};
    return names.contains(name);
}

// An unknown name gives nullopt rather than an error reply, which leaves it to the caller to look
// elsewhere or to refuse it.
std::optional<ReplyScript> CompanyFunctions::call(const QString &name, const QString &uid, const QJsonValue &data,
                                                  const HttpRequest &request)
{
    using Handler = ReplyScript (CompanyFunctions::*)(const QString &, const QJsonObject &);
    // Only handlers that take exactly the uid and the payload fit this table. The other three need
    // the request or no payload at all, so they are named one by one below.
    static const QHash<QString, Handler> withData{
        {QStringLiteral("changeCorporatePlan"), &CompanyFunctions::changeCorporatePlan},
        {QStringLiteral("cancelCorporateSubscription"), &CompanyFunctions::cancelCorporateSubscription},
        {QStringLiteral("revokeMember"), &CompanyFunctions::revokeMember},
        {QStringLiteral("setCompanyProvisioningKey"), &CompanyFunctions::setCompanyProvisioningKey}};
    const bool known = withData.contains(name) || name == QLatin1String("createCorporateCheckout")
        || name == QLatin1String("listCompanyMembers") || name == QLatin1String("clearCompanyProvisioningKey");
    // Tested before the uid, so that a name from another group gives nullopt even when nobody is
    // signed in.
    if (!known)
        return std::nullopt;
    if (uid.isEmpty())
        return unauthenticatedReply();
    // Data that is not an object becomes an empty one. Its fields then read as undefined, which
    // the handlers' own type checks turn into refusals or defaults.
    const QJsonObject payload = data.toObject();
    if (name == QLatin1String("createCorporateCheckout"))
        return createCorporateCheckout(uid, payload, request);
    if (name == QLatin1String("listCompanyMembers"))
        return listCompanyMembers(uid);
    if (name == QLatin1String("clearCompanyProvisioningKey"))
        return clearCompanyProvisioningKey(uid);
    // value() would give a null member pointer for a name not in the table. The test of `known`
    // and the three branches above leave only names that are in it.
    return (this->*withData.value(name))(uid, payload);
}

// What decides is the company's admin_uid, not the user's company_id, which only supplies the
// default company. An explicit companyId replaces that default, so an admin can name a company
// that their own user document does not point to.
std::variant<QString, ReplyScript> CompanyFunctions::adminCompany(const QString &uid, const QJsonValue &companyId) const
{
    const QJsonObject user = m_state->fieldsOf(QStringLiteral("users/") + uid);
    QString id = BillingState::text(user, QStringLiteral("company_id"));
    // Undefined means the field was left out. A JSON null is not undefined, so it fails the text
    // check and is refused as an invalid argument.
    if (!companyId.isUndefined()) {
        if (!companyId.isString() || companyId.toString().isEmpty())
            return callableError::invalidArgument(QStringLiteral("companyId must be a text."));
        id = companyId.toString();
    }
    const QString path = kCompanies + id;
    // The empty id is tested first, since the path would then be just "companies/". Existence
    // comes before the admin check: an unknown company is "not found", an existing one of somebody
    // else is "permission denied".
    if (id.isEmpty() || !m_state->documents().document(path))
        return callableError::notFound(QStringLiteral("No such company."));
    if (BillingState::text(m_state->fieldsOf(path), QStringLiteral("admin_uid")) != uid)
        return callableError::permissionDenied(QStringLiteral("Only the company's admin can do this."));
    return path;
}

// Builds on adminCompany(), so a caller who is not the admin gets that refusal and learns nothing
// of the subscription.
std::variant<QString, ReplyScript> CompanyFunctions::activeAdminCompany(const QString &uid,
                                                                        const QJsonValue &companyId) const
{
    auto company = adminCompany(uid, companyId);
    // get_if gives null when the variant holds a refusal, which then passes through unchanged. A
    // status of "cancel_scheduled" fails here too, so a cancelled company can neither change its
    // plan nor cancel again.
    if (const auto *path = std::get_if<QString>(&company); path
        && BillingState::text(m_state->fieldsOf(*path), QStringLiteral("subscription_status"))
            != QLatin1String("active"))
        return callableError::failedPrecondition(QStringLiteral("The company has no active subscription."));
    return company;
}

// Uses adminCompany() and not the active variant, because a company without a running subscription
// has to be able to buy one. The company document is not written here.
ReplyScript CompanyFunctions::createCorporateCheckout(const QString &uid, const QJsonObject &data,
                                                      const HttpRequest &request)
{
    const QJsonValue plan = data.value(QStringLiteral("plan"));
    const QJsonValue annual = data.value(QStringLiteral("isAnnual"));
    if (!plan.isString() || !BillingState::seatsOf(plan.toString()))
        return callableError::invalidArgument(QStringLiteral("Unknown plan."));
    if (!annual.isBool())
        return callableError::invalidArgument(QStringLiteral("isAnnual must be a boolean."));
    const auto company = adminCompany(uid, data.value(QStringLiteral("companyId")));
    if (const auto *refusal = std::get_if<ReplyScript>(&company))
        return *refusal;
    BillingState::Checkout checkout;
    checkout.uid = uid;
    // The checkout holds the bare id, while the helper returned a path.
    checkout.companyId = std::get<QString>(company).mid(kCompanies.size());
    checkout.plan = plan.toString();
    checkout.isAnnual = annual.toBool();
    const QString page = BillingFunctions::checkoutPageUrl(request);
    const QString id = m_state->openCheckout(checkout, page);
    // The page address holds the placeholder "{id}", and the id is known only once the checkout is
    // open. replace() edits in place, hence the copy of the const text.
    return callableResult(
        QJsonObject{{QStringLiteral("checkoutUrl"), QString(page).replace(QStringLiteral("{id}"), id)}});
}

// The change is only recorded as pending, with its date; the plan in force stays as it is. A
// second request overwrites the first one's plan and date.
ReplyScript CompanyFunctions::changeCorporatePlan(const QString &uid, const QJsonObject &data)
{
    const QJsonValue plan = data.value(QStringLiteral("newPlan"));
    if (!plan.isString() || !BillingState::seatsOf(plan.toString()))
        return callableError::invalidArgument(QStringLiteral("Unknown plan."));
    if (!data.value(QStringLiteral("isAnnual")).isBool())
        return callableError::invalidArgument(QStringLiteral("isAnnual must be a boolean."));
    const auto company = activeAdminCompany(uid, data.value(QStringLiteral("companyId")));
    if (const auto *refusal = std::get_if<ReplyScript>(&company))
        return *refusal;
    const QString path = std::get<QString>(company);
    // The dereference relies on the seatsOf() check above. Equal numbers pass: with 5 seats in use
    // a plan of 5 is accepted and one of 4 refused.
    if (*BillingState::seatsOf(plan.toString())
        < typed::integerOf(m_state->fieldsOf(path), QStringLiteral("active_seats_count")))
        return callableError::failedPrecondition(QStringLiteral("The new plan has fewer seats than are in use."));
    m_state->documents().mergeFields(path,
                                     {{QStringLiteral("pending_plan_change"), typed::string(plan.toString())},
                                      {QStringLiteral("pending_plan_effective_at"), endOfPeriod()}});
    return callableResult(QJsonObject{{QStringLiteral("status"), QStringLiteral("scheduled")}});
}

ReplyScript CompanyFunctions::cancelCorporateSubscription(const QString &uid, const QJsonObject &data)
{
    const auto company = activeAdminCompany(uid, data.value(QStringLiteral("companyId")));
    if (const auto *refusal = std::get_if<ReplyScript>(&company))
        return *refusal;
    const QString path = std::get<QString>(company);
    // Both fields go in one merge. The new status takes effect at once, and since it is no longer
    // "active", a repeated cancel is refused and cannot push the date back.
    m_state->documents().mergeFields(
        path,
        {{QStringLiteral("cancel_effective_at"), endOfPeriod()},
         {QStringLiteral("subscription_status"), typed::string(QStringLiteral("cancel_scheduled"))}});
    return callableResult(QJsonObject{{QStringLiteral("status"), QStringLiteral("cancel_scheduled")}});
}

// Does not go through adminCompany(), since ordinary members may ask too. The company is the one
// in the caller's user document.
ReplyScript CompanyFunctions::listCompanyMembers(const QString &uid)
{
    const QString id = BillingState::text(m_state->fieldsOf(QStringLiteral("users/") + uid),
                                          QStringLiteral("company_id"));
    const QJsonObject company = m_state->fieldsOf(kCompanies + id);
    QStringList members = BillingState::texts(company, QStringLiteral("member_uids"));
    const QString admin = BillingState::text(company, QStringLiteral("admin_uid"));
    // A company_id in the user document is not enough: the company must also name the caller as
    // its admin or member. The test for an empty id comes first, so nothing read from the bare
    // prefix counts.
    if (id.isEmpty() || (admin != uid && !members.contains(uid)))
        return callableError::permissionDenied(QStringLiteral("You are not part of this company."));
    // Only this local list changes, not the document. The check for a listed admin avoids showing
    // the same person twice.
    if (!admin.isEmpty() && !members.contains(admin))
        members.prepend(admin); // a company made through the onboarding lists only those who joined
    QJsonArray list;
    for (const QString &member : members) {
        const QJsonObject user = m_state->fieldsOf(QStringLiteral("users/") + member);
        list.append(
            QJsonObject{{QStringLiteral("uid"), member},
                        {QStringLiteral("email"), BillingState::text(user, QStringLiteral("email"))},
                        {QStringLiteral("displayName"), BillingState::text(user, QStringLiteral("display_name"))},
                        {QStringLiteral("role"), member == admin ? QStringLiteral("admin") : QStringLiteral("member")},
                        {QStringLiteral("isAdmin"), member == admin}});
    }
    return callableResult(QJsonObject{{QStringLiteral("companyId"), id}, {QStringLiteral("members"), list}});
}

// Works without an active subscription, so members can still be removed after a cancellation.
ReplyScript CompanyFunctions::revokeMember(const QString &uid, const QJsonObject &data)
{
    const QJsonValue member = data.value(QStringLiteral("memberUid"));
    if (!member.isString() || member.toString().isEmpty())
        return callableError::invalidArgument(QStringLiteral("memberUid must be a text."));
    const auto company = adminCompany(uid, data.value(QStringLiteral("companyId")));
    if (const auto *refusal = std::get_if<ReplyScript>(&company))
        return *refusal;
    const QString path = std::get<QString>(company);
    const QJsonObject fields = m_state->fieldsOf(path);
    // Tested before the list is touched, because the admin may be listed among the members and
    // would otherwise be removed like one.
    if (member.toString() == uid || member.toString() == BillingState::text(fields, QStringLiteral("admin_uid")))
        return callableError::failedPrecondition(QStringLiteral("You cannot revoke yourself."));
    QStringList members = BillingState::texts(fields, QStringLiteral("member_uids"));
    // removeOne() works on a local copy and reports whether it found the uid, so a refusal here
    // leaves the document as it was.
    if (!members.removeOne(member.toString()))
        return callableError::notFound(QStringLiteral("No such member."));
    // The admin's seat counts too, whether or not the admin is listed among the members.
    const qint64 seatsTaken = typed::integerOf(fields, QStringLiteral("active_seats_count"));
    // The list and the count change in one merge. The count stops at 1 for the admin's seat: 3
    // becomes 2, while 1 or 0 becomes 1.
    m_state->documents().mergeFields(
        path,
        {{QStringLiteral("member_uids"), typed::stringList(members)},
         {QStringLiteral("active_seats_count"), typed::integer(qMax<qint64>(1, seatsTaken - 1))}});
    const QString memberPath = QStringLiteral("users/") + member.toString();
    // A listed uid without a user document is only taken off the company's list. For the others
    // the empty company_id means "no company", which is how adminCompany() and
    // listCompanyMembers() read it.
    if (m_state->documents().document(memberPath))
        m_state->documents().mergeFields(
            memberPath,
            {{QStringLiteral("company_id"), typed::string(QString())},
             {QStringLiteral("account_type"), typed::string(QStringLiteral("orvane_solo"))}});
    return callableResult(QJsonObject{{QStringLiteral("status"), QStringLiteral("member_revoked")}});
}

ReplyScript CompanyFunctions::setCompanyProvisioningKey(const QString &uid, const QJsonObject &data)
{
    const QJsonValue key = data.value(QStringLiteral("key"));
    if (!key.isString())
        return callableError::invalidArgument(QStringLiteral("key must be a text."));
    // Undefined selects the company in the caller's user document; a companyId in the payload is
    // not looked at.
    const auto company = adminCompany(uid, QJsonValue(QJsonValue::Undefined));
    if (const auto *refusal = std::get_if<ReplyScript>(&company))
        return *refusal;
    // Checked after the admin test, so a caller who is not the admin gets that refusal whatever
    // the key looks like.
    if (!isWellFormedKey(key.toString()))
        return callableError::invalidArgument(QStringLiteral("That is not a valid Management key."));
    const QString path = std::get<QString>(company);
    // The old vault's text is read from the document, so this must come before the merge below
    // overwrites the field.
    m_state->dropVault(BillingState::text(m_state->fieldsOf(path), QStringLiteral("encrypted_vault")));
    // The management key itself is not kept: the company's members get a key minted from it.
    const QString vault = m_state->sealKey(
        m_state->mintKeyFor(QStringLiteral("company:") + path.mid(kCompanies.size())));
    m_state->documents().mergeFields(path, {{QStringLiteral("encrypted_vault"), typed::string(vault)}});
    return callableResult(QJsonObject{{QStringLiteral("ok"), true}});
}

// Needs no payload, since the company comes from the caller's user document.
ReplyScript CompanyFunctions::clearCompanyProvisioningKey(const QString &uid)
{
    const auto company = adminCompany(uid, QJsonValue(QJsonValue::Undefined));
    if (const auto *refusal = std::get_if<ReplyScript>(&company))
        return *refusal;
    const QString path = std::get<QString>(company);
    m_state->dropVault(BillingState::text(m_state->fieldsOf(path), QStringLiteral("encrypted_vault")));
    // The field is emptied, not removed, and only after the vault it named has been dropped.
    m_state->documents().mergeFields(path, {{QStringLiteral("encrypted_vault"), typed::string(QString())}});
    return callableResult(QJsonObject{{QStringLiteral("ok"), true}});
}

} // namespace fakecloud
