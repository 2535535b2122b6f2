#pragma once

#include "billing_state.h"
#include "callable_group.h"

#include <memory>
#include <variant>

namespace fakecloud {

// The callables of a company, for its admin unless said otherwise:
//   createCorporateCheckout       {"companyId", "plan", "isAnnual"} -> {"checkoutUrl"}; paying
//                                 makes the company "active" with the plan's seats
//   changeCorporatePlan           {"companyId", "newPlan", "isAnnual"}: a pending change and its date,
//                                 "scheduled"; refused for fewer seats than are in use
//   cancelCorporateSubscription   {"companyId"}: cancels at the end of the period, "cancel_scheduled"
//   listCompanyMembers            (admin or member) {"companyId", "members": [{"uid", "email",
//                                 "isAdmin", ...}]}, the admin among them
//   revokeMember                  {"companyId", "memberUid"}: "member_revoked"; not the admin
//   setCompanyProvisioningKey     {"key"}: a management key of the routing service's form
//   clearCompanyProvisioningKey   removes it
class CompanyFunctions : public CallableGroup
{
public:
    explicit CompanyFunctions(std::shared_ptr<BillingState> state);

    bool provides(const QString &name) const override;
    std::optional<ReplyScript> call(const QString &name, const QString &uid, const QJsonValue &data,
                                    const HttpRequest &request) override;

    // Whether a text has the form of a management key.
    static bool isWellFormedKey(const QString &key);

private:
    // The caller's company path when the caller is its admin (and, when `companyId` is
    // given, it is that company); otherwise the refusal to send.
    std::variant<QString, ReplyScript> adminCompany(const QString &uid, const QJsonValue &companyId) const;
    // The same, refused unless the company's subscription is "active".
    std::variant<QString, ReplyScript> activeAdminCompany(const QString &uid, const QJsonValue &companyId) const;

    ReplyScript createCorporateCheckout(const QString &uid, const QJsonObject &data, const HttpRequest &request);
    ReplyScript changeCorporatePlan(const QString &uid, const QJsonObject &data);
    ReplyScript cancelCorporateSubscription(const QString &uid, const QJsonObject &data);
    ReplyScript listCompanyMembers(const QString &uid);
    ReplyScript revokeMember(const QString &uid, const QJsonObject &data);
    ReplyScript setCompanyProvisioningKey(const QString &uid, const QJsonObject &data);
    ReplyScript clearCompanyProvisioningKey(const QString &uid);

    std::shared_ptr<BillingState> m_state;
};

} // namespace fakecloud
