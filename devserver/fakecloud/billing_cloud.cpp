/*
 * Builds one BillingState and hands it to the billing callables, the company callables and the
 * checkout pages, so a checkout opened by a callable is the same one a page later pays. Model
 * charges and account removal are linked to other services through hooks. Seeding is a separate
 * step that writes demo accounts, user documents and a company. It must be given the state of the
 * installed cloud, because the company's key can be found again only in the state that sealed it.
 */
#include "billing_cloud.h"

#include "documents_service.h"
#include "functions_service.h"
#include "identity_service.h"
#include "model_routing_service.h"

namespace fakecloud {

BillingCloud installBilling(FakeCloudServer &server, std::shared_ptr<DocumentsService> documents,
                            FunctionsService &functions, ModelRoutingService &routing,
                            std::shared_ptr<IdentityService> identity)
{
    BillingCloud cloud;
    cloud.state = std::make_shared<BillingState>(std::move(documents));
    cloud.billing = std::make_shared<BillingFunctions>(cloud.state);
    cloud.company = std::make_shared<CompanyFunctions>(cloud.state);
    cloud.checkout = std::make_shared<CheckoutService>(cloud.state);
    functions.addGroup(cloud.billing);
    functions.addGroup(cloud.company);
    server.mount(CheckoutService::defaultPrefix(), cloud.checkout);
    // The routing service keeps this recorder, so it holds the state weakly and does not extend
    // its life. Once the last owner is gone, a charge is dropped without an error.
    routing.setChargeRecorder([state = std::weak_ptr(cloud.state)](const QString &key, double cost) {
        if (const auto alive = state.lock())
            alive->charge(key, cost);
    });
    if (identity) {
        // The billing callables hold the identity service weakly too. If it has gone by the time a
        // user is deleted, their documents still go and only this step does nothing.
        cloud.billing->setAccountRemover([weak = std::weak_ptr(identity)](const QString &uid) {
            if (const auto alive = weak.lock())
                alive->removeAccount(uid);
        });
    }
    return cloud;
}

QString seedDemoCompany(IdentityService &identity, DocumentsService &documents, BillingState &state,
                        const QString &password)
{
    const QString companyId = QStringLiteral("demo-company");
    struct Person
    {
        QString email;
        QString name;
        QString accountType;
    };
    const QList<Person> people{{QStringLiteral("admin@orvane.test"), QStringLiteral("Dana Admin"), QStringLiteral("corp_admin")},
                               {QStringLiteral("member1@orvane.test"), QStringLiteral("Sami Member"), QStringLiteral("corp_member")},
                               {QStringLiteral("member2@orvane.test"), QStringLiteral("Lina Member"), QStringLiteral("corp_member")}};
    QStringList uids;
    for (const Person &person : people) {
        QString uid = identity.addAccount(person.email, password, person.name, true);
        // An empty uid leaves the person out altogether: no user document is written and no seat
        // is counted for them below.
        if (uid.isEmpty())
            continue;
        uids.append(uid);
        documents.putDocument(QStringLiteral("users/") + uid,
                              {{QStringLiteral("email"), typed::string(person.email)},
                               {QStringLiteral("display_name"), typed::string(person.name)},
                               {QStringLiteral("uid"), typed::string(uid)},
                               {QStringLiteral("account_type"), typed::string(person.accountType)},
                               {QStringLiteral("company_id"), typed::string(companyId)},
                               {QStringLiteral("balance"), typed::real(0)}});
    }
    // With nobody added there is no admin to name, so the function stops before it mints a key or
    // writes a company.
    if (uids.isEmpty())
        return QString();
    // The owner text is "company:demo-company", not a uid, so what this key is charged never
    // counts in chargedTo() for a member and leaves their own balance alone.
    const QString vault = state.sealKey(state.mintKeyFor(QStringLiteral("company:") + companyId));
    // The seat count and the member list come from the same uids, so they agree even when someone
    // was skipped. With three accounts added, this writes 3 active seats out of the 5 that
    // "team_one" allows.
    documents.putDocument(QStringLiteral("companies/") + companyId,
                          {{QStringLiteral("company_name"), typed::string(QStringLiteral("Demo Company"))},
                           {QStringLiteral("domain"), typed::string(QStringLiteral("orvane.test"))},
                           {QStringLiteral("admin_uid"), typed::string(uids.first())},
                           {QStringLiteral("plan"), typed::string(QStringLiteral("team_one"))},
                           {QStringLiteral("max_seats"), typed::integer(BillingState::seatsOf(QStringLiteral("team_one")).value_or(0))},
                           {QStringLiteral("active_seats_count"), typed::integer(uids.size())},
                           {QStringLiteral("subscription_status"), typed::string(QStringLiteral("active"))},
                           {QStringLiteral("member_uids"), typed::stringList(uids)},
                           {QStringLiteral("encrypted_vault"), typed::string(vault)}});
    return companyId;
}

} // namespace fakecloud
