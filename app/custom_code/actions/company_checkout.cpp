#include "company_checkout.h"

#include "auth/auth_util.h"
#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "backend/custom_cloud_functions/company_activation.h"
#include "backend/schema/users_record.h"
#include "document_client.h"
#include "log_categories.h"
#include "platform_services.h"
#include "tessel/util/dates.h"

namespace {

// The domain of the admin's e-mail address: the text after its last "@", or the whole
// address when it has none.
QString emailDomain(const QString &email)
{
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? email : email.mid(at + 1);
}

QVariantMap companyData(const CompanyCheckoutRequest &request)
{
    return createCompaniesRecordData(currentUserUid(), request.companyName, getCurrentTimestamp(),
                                     emailDomain(currentUserEmail()), request.planKey);
}

void logFailure(const char *step, const std::exception &error)
{
    qCWarning(lcUi).noquote() << QString::fromUtf8(step) + QString::fromUtf8(error.what());
}

// Writes the whole company at the id the visit picked, so that a retry after a write whose
// reply was lost rewrites that one document.
QCoro::Task<ActionResult> writeCompany(std::shared_ptr<CompanyCheckoutState> state, CompanyCheckoutRequest request)
{
    if (state->newCompanyId.isEmpty())
        state->newCompanyId = newDocumentId();
    try {
        const DocumentReference reference = companyRef(state->newCompanyId);
        const QVariantMap data = companyData(request);
        co_await PlatformServices::documents().set(reference.path, data);
        // The record shows what was written, with the time read again.
        state->newCompany = CompaniesRecord::getDocumentFromData(companyData(request), reference);
    } catch (const std::exception &error) {
        logFailure("Writing the new company failed: ", error);
        co_return companySetupFailure();
    }
    co_return ActionResult::success();
}

QCoro::Task<ActionResult> recordAdmin(std::shared_ptr<CompanyCheckoutState> state, DocumentReference user)
{
    UsersRecordValues values;
    values.accountType = QStringLiteral("corp_admin");
    values.companyId = state->newCompany->reference().id();
    try {
        const QVariantMap fields = createUsersRecordData(values);
        co_await PlatformServices::documents().update(user.path, fields);
    } catch (const std::exception &error) {
        logFailure("Making the user the company's admin failed: ", error);
        co_return companySetupFailure();
    }
    state->adminRecorded = true;
    co_return ActionResult::success();
}

// The company stored at the path now; none when there is no such document. A failed read
// or a record that cannot be made throws.
QCoro::Task<std::optional<CompaniesRecord>> storedCompany(QString path)
{
    const DocumentSnapshot stored = co_await PlatformServices::documents().get(path);
    if (!stored.exists)
        co_return std::nullopt;
    co_return CompaniesRecord::fromSnapshot(stored);
}

// The seats the service granted are only in the stored document; without it the
// wizard shows the company as written.
QCoro::Task<void> readActivatedCompany(std::shared_ptr<CompanyCheckoutState> state)
{
    try {
        const QString path = state->newCompany->reference().path;
        state->activatedCompany = co_await storedCompany(path);
    } catch (const std::exception &error) {
        logFailure("Reading the activated company failed: ", error);
    }
}

// What the cloud holds before a run writes anything: the outcome that already ends the
// run, or none to go on with the state as brought up to date.
QCoro::Task<ActionValue<std::optional<CompanyCheckoutOutcome>>> takeStock(std::shared_ptr<CompanyCheckoutState> state)
{
    using Stock = ActionValue<std::optional<CompanyCheckoutOutcome>>;
    if (state->newCompany) {
        std::optional<CompaniesRecord> stored;
        try {
            const QString path = state->newCompany->reference().path;
            stored = co_await storedCompany(path);
        } catch (const std::exception &error) {
            logFailure("Reading the company set up before failed: ", error);
            co_return Stock::failure(companySetupFailure());
        }
        if (!stored) {
            // Gone, and with it anything a checkout could have paid for: start afresh.
            *state = CompanyCheckoutState();
            co_return Stock::success(std::nullopt);
        }
        if (stored->subscriptionStatus() == QLatin1String("active")) {
            // Paid while nobody was watching, such as while the network was away.
            state->companyActivated = true;
            state->activatedCompany = stored;
            co_return Stock::success(CompanyCheckoutOutcome::Activated);
        }
        // Paid and changed since (cancelled, past due): another checkout would pay twice.
        if (isRunningCompany(*stored))
            co_return Stock::success(CompanyCheckoutOutcome::AlreadyRunning);
        state->companyActivated.reset();
        co_return Stock::success(std::nullopt);
    }
    const ActionValue<std::optional<CompaniesRecord>> own = co_await readOwnCompany();
    if (!own)
        co_return Stock::failure(own.result());
    const std::optional<CompaniesRecord> &company = own.value();
    if (!company)
        co_return Stock::success(std::nullopt);
    if (isRunningCompany(*company))
        co_return Stock::success(CompanyCheckoutOutcome::AlreadyRunning);
    // Set up by an earlier visit and not paid yet: its checkout may still be paid, so the
    // user stays with it.
    state->newCompany = company;
    state->adminRecorded = true;
    co_return Stock::success(std::nullopt);
}

} // namespace

ActionResult companySetupFailure()
{
    // "Couldn't set up your company. Please try again."
    return ActionResult::ownTextFailure(QStringLiteral("mj2g28na"));
}

bool isRunningCompany(const CompaniesRecord &company)
{
    return company.subscriptionStatus() != QLatin1String("pending_payment");
}

QCoro::Task<ActionValue<std::optional<CompaniesRecord>>> readOwnCompany()
{
    using Own = ActionValue<std::optional<CompaniesRecord>>;
    const QString uid = currentUserUid();
    if (uid.isEmpty())
        co_return Own::success(std::nullopt);
    try {
        const QString userPath = UsersRecord::referenceFor(uid).path;
        const DocumentSnapshot stored = co_await PlatformServices::documents().get(userPath);
        if (!stored.exists)
            co_return Own::success(std::nullopt);
        const UsersRecord user = UsersRecord::fromSnapshot(stored);
        if (user.accountType() != QLatin1String("corp_admin") || user.companyId().isEmpty())
            co_return Own::success(std::nullopt);
        const QString companyPath = companyRef(user.companyId()).path;
        std::optional<CompaniesRecord> company = co_await storedCompany(companyPath);
        if (company && company->adminUid() != uid)
            company.reset();
        co_return Own::success(company);
    } catch (const std::exception &error) {
        logFailure("Reading the user's own company failed: ", error);
        co_return Own::failure(companySetupFailure());
    }
}

QCoro::Task<ActionValue<CompanyCheckoutOutcome>> completeCompanyCheckout(std::shared_ptr<CompanyCheckoutState> state,
                                                                         CompanyCheckoutRequest request,
                                                                         CheckoutPageOpener openPage)
{
    using Outcome = ActionValue<CompanyCheckoutOutcome>;
    // Paid for already: a second company would mean a second subscription.
    if (state->companyActivated.value_or(false))
        co_return Outcome::success(CompanyCheckoutOutcome::Activated);
    const std::optional<DocumentReference> user = currentUserReference();
    if (!user)
        co_return Outcome::failure(companySetupFailure());
    const ActionValue<std::optional<CompanyCheckoutOutcome>> stock = co_await takeStock(state);
    if (!stock)
        co_return Outcome::failure(stock.result());
    if (stock.value())
        co_return Outcome::success(*stock.value());

    if (!state->newCompany) {
        const ActionResult written = co_await writeCompany(state, request);
        if (!written)
            co_return Outcome::failure(written);
    }
    if (!state->adminRecorded) {
        const ActionResult recorded = co_await recordAdmin(state, *user);
        if (!recorded)
            co_return Outcome::failure(recorded);
    }
    if (!request.planKey)
        co_return Outcome::failure(checkoutFailedText());

    const QString companyId = state->newCompany->reference().id();
    const QString planKey = *request.planKey;
    state->checkoutUrl = co_await callCreateCorporateCheckout(companyId, planKey, request.isAnnual);
    const ActionValue<QString> opened = openCheckoutPage(state->checkoutUrl, openPage);
    if (!opened)
        co_return Outcome::failure(opened.result());

    const bool active = co_await waitForCompanyActivation(companyId);
    state->companyActivated = active;
    if (!active)
        co_return Outcome::success(CompanyCheckoutOutcome::NotActivated);
    co_await readActivatedCompany(state);
    co_return Outcome::success(CompanyCheckoutOutcome::Activated);
}
