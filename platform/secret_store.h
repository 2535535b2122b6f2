#pragma once

#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

// The system's secret store. Where none is available, reads give nothing and writes
// report failure; callers then simply do not keep the secret across restarts.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};
