#pragma once

#include "backend/schema/companies_record.h"
#include "custom_code/actions/action_result.h"
#include "custom_code/actions/checkout_page.h"

#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

// How far one visit of the corporate onboarding has set up its company. A run that failed
// leaves it as far as it got, so that the next run goes on from there instead of making
// a second company.
struct CompanyCheckoutState
{
    // The company as written, built from the same data, not read back.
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

// Sets up the signed-in user's company and its subscription: writes the company (its
// domain is that of the user's e-mail), makes the user its admin, asks for the
// subscription's checkout page, opens it and waits up to appTimings().companyActivationMs
// for the company to turn active. On success state->companyActivated tells whether it
// did. A company already active is not set up again; one that never turned active is
// left behind and the run starts a new one. A failure gives the text to show.
QCoro::Task<ActionResult> completeCompanyCheckout(std::shared_ptr<CompanyCheckoutState> state,
                                                  CompanyCheckoutRequest request, CheckoutPageOpener openPage);

// What a screen shows when the company or its admin could not be written.
QString companySetupFailedText();
