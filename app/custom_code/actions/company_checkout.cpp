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

QCoro::Task<ActionResult> writeCompany(std::shared_ptr<CompanyCheckoutState> state, CompanyCheckoutRequest request)
{
    try {
        const QString collection = CompaniesRecord::collection();
        const QVariantMap data = companyData(request);
        const QString path = co_await PlatformServices::documents().create(collection, data);
        // The record shows what was written, with the time read again.
        state->newCompany = CompaniesRecord::getDocumentFromData(companyData(request), DocumentReference{path});
    } catch (const std::exception &error) {
        logFailure("Writing the new company failed: ", error);
        co_return ActionResult::failure(companySetupFailedText());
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
        co_return ActionResult::failure(companySetupFailedText());
    }
    state->adminRecorded = true;
    co_return ActionResult::success();
}

// The seats the service granted are only in the stored document; without it the
// wizard shows the company as written.
QCoro::Task<void> readActivatedCompany(std::shared_ptr<CompanyCheckoutState> state)
{
    try {
        const QString path = state->newCompany->reference().path;
        const DocumentSnapshot stored = co_await PlatformServices::documents().get(path);
        if (stored.exists)
            state->activatedCompany = CompaniesRecord::fromSnapshot(stored);
    } catch (const std::exception &error) {
        logFailure("Reading the activated company failed: ", error);
    }
}

} // namespace

QString companySetupFailedText()
{
    return QStringLiteral("Couldn't set up your company. Please try again.");
}

QCoro::Task<ActionResult> completeCompanyCheckout(std::shared_ptr<CompanyCheckoutState> state,
                                                  CompanyCheckoutRequest request, CheckoutPageOpener openPage)
{
    // Paid for already: a second company would mean a second subscription.
    if (state->companyActivated.value_or(false))
        co_return ActionResult::success();
    // The last wait ended without activation: that company stays behind, unpaid.
    if (state->companyActivated)
        *state = CompanyCheckoutState();
    const std::optional<DocumentReference> user = currentUserReference();
    if (!user)
        co_return ActionResult::failure(companySetupFailedText());

    if (!state->newCompany) {
        const ActionResult written = co_await writeCompany(state, request);
        if (!written)
            co_return written;
    }
    if (!state->adminRecorded) {
        const ActionResult recorded = co_await recordAdmin(state, *user);
        if (!recorded)
            co_return recorded;
    }
    if (!request.planKey)
        co_return ActionResult::failure(checkoutFailedText());

    const QString companyId = state->newCompany->reference().id();
    const QString planKey = *request.planKey;
    state->checkoutUrl = co_await callCreateCorporateCheckout(companyId, planKey, request.isAnnual);
    const ActionValue<QString> opened = openCheckoutPage(state->checkoutUrl, openPage);
    if (!opened)
        co_return opened.result();

    const bool active = co_await waitForCompanyActivation(companyId);
    state->companyActivated = active;
    if (active)
        co_await readActivatedCompany(state);
    co_return ActionResult::success();
}
