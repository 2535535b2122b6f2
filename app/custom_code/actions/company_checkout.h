#pragma once

#include "backend/schema/companies_record.h"
#include "custom_code/actions/action_result.h"
#include "custom_code/actions/checkout_page.h"

#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

// How far one visit of the corporate onboarding has set up its company. A run that failed
// or whose wait ended leaves it as far as it got, so that the next run goes on with the
// same company instead of making a second one.
struct CompanyCheckoutState
{
    // The id of the company this visit writes, picked before its first write: a write
    // whose reply was lost may still have landed, and its retry then writes the same
    // document again instead of a second company.
    QString newCompanyId;
    // The company this visit set up: as written (built from the same data, not read
    // back), or as read when the visit took over the user's own unpaid company.
    std::optional<CompaniesRecord> newCompany;
    // The user's document names newCompany, with "corp_admin".
    bool adminRecorded = false;
    std::optional<QString> checkoutUrl;
    // Whether the last wait saw the subscription turn active.
    std::optional<bool> companyActivated;
    // The company's document as read once it was active: the seats granted live there.
    std::optional<CompaniesRecord> activatedCompany;
};

struct CompanyCheckoutRequest
{
    QString companyName;
    std::optional<QString> planKey;
    bool isAnnual = true;
};

// How a run of the company checkout ended, when nothing failed.
enum class CompanyCheckoutOutcome {
    Activated,      // the company's subscription is active
    NotActivated,   // the wait ended (time limit, or the watch was lost) without seeing it active
    AlreadyRunning, // the user already runs a company of their own: nothing was written
};

// Sets up the signed-in user's company and its subscription: writes the company (its
// domain is that of the user's e-mail), makes the user its admin, asks for the
// subscription's checkout page, opens it and waits up to appTimings().companyActivationMs
// for the company to turn active.
//
// Money paid for a company must never end up with a company nobody runs, so a run first
// reads what the cloud holds: the company this visit set up (found active, the run ends
// there; still unpaid, it gets a new checkout; under any other status it is refused as
// running; gone, a new one is set up), or else the user's own company (readOwnCompany):
// one the user still runs (isRunningCompany) is refused, an unpaid one is taken over
// instead of making a second. A failure gives the text to show.
QCoro::Task<ActionValue<CompanyCheckoutOutcome>> completeCompanyCheckout(std::shared_ptr<CompanyCheckoutState> state,
                                                                         CompanyCheckoutRequest request,
                                                                         CheckoutPageOpener openPage);

// The company the signed-in user runs, read afresh: the one their user document names
// while it says "corp_admin", if that company exists and names them as its admin. None
// otherwise; a read that fails is companySetupFailure().
QCoro::Task<ActionValue<std::optional<CompaniesRecord>>> readOwnCompany();

// Whether the user still runs their own company, so that no new one may take its place:
// every status but "pending_payment" (set up, first payment not seen yet) counts, as
// "active", a cancellation that keeps access to the period's end, a payment past due, or
// a word of the service not known here. The purchase screen and the wizard both decide
// by it.
bool isRunningCompany(const CompaniesRecord &company);

// The failure a screen shows when the company or its admin could not be written, told
// with an own text.
ActionResult companySetupFailure();
