#pragma once

#include "billing_state.h"
#include "callable_group.h"

#include <functional>
#include <memory>

namespace fakecloud {

// The callables of a user's own money, keys and account:
//   claimStarterCredit           once per individual ("orvane_solo") user: US$5 on the
//                                balance; later {"granted": false, "reason": "already_granted"}
//   refreshMyBalance             balance := starter credit + credits bought - what the
//                                demo models charged to keys minted for the user
//   createCreditCheckoutSession  {"creditAmount" 20..10,000} -> {"checkoutUrl"} (a loopback page)
//   mintProvisionedKey           a key for the user, refused without a balance
//   getMyCompanyVault            the vault of the caller's company
//   getDecryptedSessionKey       the key behind the caller's company or own vault
//   deleteMyAccount              {"forfeitAccepted"}: refused while a balance of a cent
//                                or more remains unless forfeited, and while the caller
//                                administers a company whose subscription has not ended;
//                                removes the account, its document and its company seats
class BillingFunctions : public CallableGroup
{
public:
    explicit BillingFunctions(std::shared_ptr<BillingState> state);

    bool provides(const QString &name) const override;
    std::optional<ReplyScript> call(const QString &name, const QString &uid, const QJsonValue &data,
                                    const HttpRequest &request) override;

    // How a deleted user's sign-in account goes away (the identity service's).
    void setAccountRemover(std::function<void(const QString &uid)> remover) { m_removeAccount = std::move(remover); }

    // The address of the checkout pages, "{id}" standing for a session; derived from
    // the request's Host when not set.
    static QString checkoutPageUrl(const HttpRequest &request);

private:
    ReplyScript claimStarterCredit(const QString &uid);
    ReplyScript refreshMyBalance(const QString &uid);
    ReplyScript createCreditCheckoutSession(const QString &uid, const QJsonValue &data, const HttpRequest &request);
    ReplyScript mintProvisionedKey(const QString &uid);
    ReplyScript getMyCompanyVault(const QString &uid);
    ReplyScript getDecryptedSessionKey(const QString &uid);
    ReplyScript deleteMyAccount(const QString &uid, const QJsonValue &data);

    std::shared_ptr<BillingState> m_state;
    std::function<void(const QString &)> m_removeAccount;
};

} // namespace fakecloud
