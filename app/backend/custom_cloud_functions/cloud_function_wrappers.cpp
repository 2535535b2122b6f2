/*
 * Wraps the backend callables for their callers, so that a failed call comes back as a value
 * instead of an exception. The wrappers await callCloudFunction, check the result's shape where
 * they use it, and log errors through describeCallFailure. Return conventions differ: the key
 * calls give an empty text for success, the text calls give none for failure, and account deletion
 * gives "deleted". The key calls also drop the held session key, bound to the session in which
 * they began.
 */
#include "cloud_function_wrappers.h"

#include "backend/custom_cloud_functions/call_failure_text.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "custom_code/actions/session_key.h"
#include "log_categories.h"
#include "tessel/util/json_text.h"

#include <cmath>
#include <stdexcept>

namespace {

const QString kSaveKeyFailed = QStringLiteral("Could not save the key. Please try again.");
const QString kRevokeKeyFailed = QStringLiteral("Could not revoke the key. Please try again.");
const QString kDeleteFailed = QStringLiteral("Could not delete the account. Please try again.");

// A malformed result is the wrapper's own failure; its text names no value.
class ResultShapeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An array, a null or a plain value throws here; the callers' std::exception handlers turn that
// into their failure result.
QJsonObject requireMap(const QJsonValue &result)
{
    if (!result.isObject())
        throw ResultShapeError("the result is not a map");
    return result.toObject();
}

// Strict on purpose of the flag: a missing field, the text "true" and the number 1 all count as
// false.
bool isTrue(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    return value.isBool() && value.toBool();
}

// A result field read as a text: a text or absent, nothing else.
std::optional<QString> textField(const QJsonValue &result, const QString &key)
{
    // An empty text is still a value and comes back as an optional holding ""; only an absent or
    // null field gives none.
    const QJsonValue value = requireMap(result).value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw ResultShapeError(("\"" + key + "\" is not a text").toStdString());
    return value.toString();
}

void logCallFailure(const QString &name, const std::exception &error)
{
    qCInfo(lcNet).noquote() << QStringLiteral("Error calling ") + name + QStringLiteral(": ")
            + describeCallFailure(error);
}

// The text a key call gives for a failure, logged: the service's own message where it is
// fit to show, else `fallback`.
QString keyCallFailure(const char *wrapper, const std::exception &error, const QString &fallback)
{
    // The log gets the code and status only, even when the service's message is returned for the
    // user.
    qCInfo(lcNet).noquote() << QString::fromLatin1(wrapper) + QStringLiteral(" failed: ") + describeCallFailure(error);
    // Only a FunctionsError can supply the returned text; any other exception gives the fallback,
    // so its what() text does not reach the user.
    const auto *functionsError = dynamic_cast<const FunctionsError *>(&error);
    if (functionsError && isShowableMessage(functionsError->code(), functionsError->message()))
        return functionsError->message().trimmed();
    return fallback;
}

// Calls a callable whose result is one text field.
QCoro::Task<std::optional<QString>> callForText(QString name, QJsonValue payload, QString field)
{
    // None stands both for a failed call and for a result without the field; only the failure is
    // logged.
    try {
        // The name is copied, not moved, because the catch block still needs it for the log.
        const QJsonValue result = co_await callCloudFunction(name, std::move(payload));
        co_return textField(result, field);
    } catch (const std::exception &error) {
        logCallFailure(name, error);
    }
    co_return std::nullopt;
}

// Whole amounts are shown without decimals, others with two: 5.0 gives "US$5 starter credit
// applied" and 2.5 gives "US$2.50 starter credit applied".
QString starterCreditLabel(double amount)
{
    const QString number = amount == std::trunc(amount) ? QString::number(amount, 'f', 0)
                                                        : QString::number(amount, 'f', 2);
    return QStringLiteral("US$") + number + QStringLiteral(" starter credit applied");
}

} // namespace

QCoro::Task<QJsonObject> callClaimStarterCredit()
{
    try {
        const QJsonValue result = co_await callCloudFunction(QStringLiteral("claimStarterCredit"));
        // toObject() gives an empty map for a result that is not a map. Such a reply therefore
        // reads as not granted, with amount 0 and an empty reason, and does not count as a failed
        // call.
        const QJsonObject map = result.toObject();
        const bool granted = isTrue(map, QStringLiteral("granted"));
        const QJsonValue amountValue = map.value(QStringLiteral("amount"));
        const double amount = amountValue.isDouble() ? amountValue.toDouble() : 0.0;
        const QJsonValue reason = map.value(QStringLiteral("reason"));
        co_return QJsonObject{{QStringLiteral("granted"), granted},
                              {QStringLiteral("amount"), amount},
                              {QStringLiteral("reason"), reason.isUndefined() ? QString() : jsonTextForm(reason)},
                              {QStringLiteral("label"), granted ? starterCreditLabel(amount) : QString()}};
    } catch (const std::exception &error) {
        logCallFailure(QStringLiteral("claimStarterCredit"), error);
    }
    // The failure has the same four fields as a normal answer, so callers read both alike; the
    // reason "call_failed" marks it.
    co_return QJsonObject{{QStringLiteral("granted"), false},
                          {QStringLiteral("amount"), 0.0},
                          {QStringLiteral("reason"), QStringLiteral("call_failed")},
                          {QStringLiteral("label"), QString()}};
}

// The returned data is dropped and a functions error is only logged, so an awaiting caller learns
// that the call ended, not how.
QCoro::Task<void> callRefreshMyBalance()
{
    try {
        co_await callCloudFunction(QStringLiteral("refreshMyBalance"));
    } catch (const std::exception &error) {
        logCallFailure(QStringLiteral("refreshMyBalance"), error);
    }
}

QCoro::Task<QString> callSetCompanyProvisioningKey(QString key)
{
    // A key of white space alone is answered here, before any call is made.
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        co_return QString(QStringLiteral("Enter a Management key first."));
    // The session the save began in: the key it clears and refills is that session's only.
    const SessionMark mark;
    try {
        // Built outside the co_await: g++ 12 miscompiles a braced list of literals inside one.
        QJsonObject map;
        map.insert(QStringLiteral("key"), trimmed);
        const QString saveCall = QStringLiteral("setCompanyProvisioningKey");
        const QJsonValue payload = map;
        const QJsonValue result = co_await callCloudFunction(saveCall, payload);
        // Anything but a map with "ok" set to true counts as a failed save, and the held session
        // key is then left alone.
        if (!result.isObject() || !isTrue(result.toObject(), QStringLiteral("ok")))
            co_return kSaveKeyFailed;
        // Forgotten only once the service has confirmed the save; a refused save must not cost the
        // session its working key.
        forgetSessionKey(mark);
    } catch (const std::exception &error) {
        co_return keyCallFailure("callSetCompanyProvisioningKey", error, kSaveKeyFailed);
    }
    // This stays outside the try because the new key is already saved: trouble while refilling
    // must not be reported as kSaveKeyFailed.
    co_await refillSessionKey(mark);
    co_return QString();
}

QCoro::Task<QString> callClearCompanyProvisioningKey()
{
    // Taken before the await, as the signed-in session can change while the call is pending;
    // forgetSessionKey then gets the session the revoke began in.
    const SessionMark mark;
    try {
        const QString revokeCall = QStringLiteral("clearCompanyProvisioningKey");
        // A default QJsonValue is null, which callCloudFunction takes as no payload.
        const QJsonValue noPayload;
        const QJsonValue result = co_await callCloudFunction(revokeCall, noPayload);
        if (!result.isObject() || !isTrue(result.toObject(), QStringLiteral("ok")))
            co_return kRevokeKeyFailed;
        // Unlike a save, a revoke drops the session key without refilling it.
        forgetSessionKey(mark);
        co_return QString();
    } catch (const std::exception &error) {
        co_return keyCallFailure("callClearCompanyProvisioningKey", error, kRevokeKeyFailed);
    }
}

// Hands back callForText's task directly; the payload is built before this function returns and is
// passed by value, so nothing refers to its parameters later. The text given is the service's
// "status".
QCoro::Task<std::optional<QString>> callChangeCorporatePlan(QString companyId, QString newPlan, bool isAnnual)
{
    return callForText(QStringLiteral("changeCorporatePlan"),
                       QJsonObject{{QStringLiteral("companyId"), companyId},
                                   {QStringLiteral("newPlan"), newPlan},
                                   {QStringLiteral("isAnnual"), isAnnual}},
                       QStringLiteral("status"));
}

QCoro::Task<std::optional<QString>> callCancelCorporateSubscription(QString companyId)
{
    return callForText(QStringLiteral("cancelCorporateSubscription"),
                       QJsonObject{{QStringLiteral("companyId"), companyId}}, QStringLiteral("status"));
}

QCoro::Task<std::optional<QString>> callRevokeMember(QString companyId, QString memberUid)
{
    return callForText(QStringLiteral("revokeMember"),
                       QJsonObject{{QStringLiteral("companyId"), companyId}, {QStringLiteral("memberUid"), memberUid}},
                       QStringLiteral("status"));
}

// The plan travels as "plan" here but as "newPlan" in callChangeCorporatePlan, and the text given
// is the "checkoutUrl" field, not a status.
QCoro::Task<std::optional<QString>> callCreateCorporateCheckout(QString companyId, QString plan, bool isAnnual)
{
    return callForText(QStringLiteral("createCorporateCheckout"),
                       QJsonObject{{QStringLiteral("companyId"), companyId},
                                   {QStringLiteral("plan"), plan},
                                   {QStringLiteral("isAnnual"), isAnnual}},
                       QStringLiteral("checkoutUrl"));
}

QCoro::Task<std::optional<QString>> callCreateCreditCheckoutSession(double creditAmount)
{
    return callForText(QStringLiteral("createCreditCheckoutSession"),
                       QJsonObject{{QStringLiteral("creditAmount"), creditAmount}}, QStringLiteral("checkoutUrl"));
}

// There are three kinds of outcome: "deleted" for success, another text to show for a failure, and
// none when the service answers with a map whose "ok" is not true.
QCoro::Task<std::optional<QString>> callDeleteMyAccount(bool forfeitAccepted)
{
    // The FunctionsError handler must stay ahead of the std::exception one: it is the derived
    // type, and the first matching handler wins.
    try {
        QJsonObject payload;
        payload.insert(QStringLiteral("forfeitAccepted"), forfeitAccepted);
        const QJsonValue result = co_await callCloudFunction(QStringLiteral("deleteMyAccount"), payload);
        // A result that is not a map throws in requireMap, reaches the second handler and ends as
        // kDeleteFailed, not as none.
        if (isTrue(requireMap(result), QStringLiteral("ok")))
            co_return QString(QStringLiteral("deleted"));
        co_return std::nullopt;
    } catch (const FunctionsError &error) {
        qCInfo(lcNet).noquote() << QStringLiteral("deleteMyAccount refused: ") + describeCallFailure(error);
        // "deleted" is the one success text: a refusal may never read as one.
        const QString message = error.message();
        // The comparison ignores surrounding white space, so a refusal reading " deleted " is
        // replaced as well.
        if (!isShowableMessage(error.code(), message) || message.trimmed() == QLatin1String("deleted"))
            co_return kDeleteFailed;
        co_return message;
    } catch (const std::exception &error) {
        qCInfo(lcNet).noquote() << QStringLiteral("Error calling deleteMyAccount: ") + describeCallFailure(error);
    }
    // Reached only after the std::exception handler; the other paths have returned by then.
    co_return kDeleteFailed;
}
