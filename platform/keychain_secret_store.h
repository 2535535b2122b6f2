#pragma once

#include "secret_store.h"

#include <chrono>

// Secrets in the system's secret service (the login keychain on a Mac). Every entry
// lives under one service name. Where no secret service runs, each call fails at once
// (a read gives nothing, a write or removal gives false); a call that the service does
// not finish within the time-out fails too.
class KeychainSecretStore final : public SecretStore
{
public:
    // `timeout` bounds each request to the secret service.
    KeychainSecretStore(QString serviceName, std::chrono::milliseconds timeout);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_serviceName;
    std::chrono::milliseconds m_timeout;
};
