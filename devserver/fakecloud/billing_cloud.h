#pragma once

#include "billing_functions.h"
#include "billing_state.h"
#include "checkout_service.h"
#include "company_functions.h"

#include <memory>

namespace fakecloud {

class DocumentsService;
class FakeCloudServer;
class FunctionsService;
class IdentityService;
class ModelRoutingService;

// The billing side of the fake cloud, put together.
struct BillingCloud
{
    std::shared_ptr<BillingState> state;
    std::shared_ptr<BillingFunctions> billing;
    std::shared_ptr<CompanyFunctions> company;
    std::shared_ptr<CheckoutService> checkout;
};

// Adds the billing and company callables to `functions`, mounts the checkout pages,
// charges the demo models' answers to the keys they were sent with, and lets a deleted
// user's sign-in account go with them.
BillingCloud installBilling(FakeCloudServer &server, std::shared_ptr<DocumentsService> documents,
                            FunctionsService &functions, ModelRoutingService &routing,
                            std::shared_ptr<IdentityService> identity);

// The demo company: an active "team_one" company with a key, its admin and two
// members, all signing in with `password`. Gives the company id.
QString seedDemoCompany(IdentityService &identity, DocumentsService &documents, BillingState &state,
                        const QString &password);

} // namespace fakecloud
