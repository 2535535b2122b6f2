#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The callables behind the screens' money, key and account actions. None throws: a
// failure writes at most one console line (the error's code, never a reply, payload or
// key) and gives a neutral value or a text to show. For the texts, empty means success.

// {"granted", "amount", "reason", "label"}; on failure granted false, reason "call_failed".
QCoro::Task<QJsonObject> callClaimStarterCredit();
// The new balance arrives through the user document.
QCoro::Task<void> callRefreshMyBalance();
// Saves the company's management key (sent only in the call), then refills sessionKey.
QCoro::Task<QString> callSetCompanyProvisioningKey(QString key);
QCoro::Task<QString> callClearCompanyProvisioningKey();
// The service's status text, or nothing.
QCoro::Task<std::optional<QString>> callChangeCorporatePlan(QString companyId, QString newPlan, bool isAnnual);
QCoro::Task<std::optional<QString>> callCancelCorporateSubscription(QString companyId);
// "member_revoked" on success.
QCoro::Task<std::optional<QString>> callRevokeMember(QString companyId, QString memberUid);
// The checkout page's address, or nothing.
QCoro::Task<std::optional<QString>> callCreateCorporateCheckout(QString companyId, QString plan, bool isAnnual);
QCoro::Task<std::optional<QString>> callCreateCreditCheckoutSession(double creditAmount);
// "deleted" when the account is gone; nothing when the service said no without an
// error; otherwise a text to show.
QCoro::Task<std::optional<QString>> callDeleteMyAccount(bool forfeitAccepted);
