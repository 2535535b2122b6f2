#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Watches companies/<companyId> until its "subscription_status" is exactly "active"
// (true), the watch fails or appTimings().companyActivationMs passes (false). The
// empty id gives false at once.
QCoro::Task<bool> waitForCompanyActivation(QString companyId);
