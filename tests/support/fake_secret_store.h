#pragma once

#include "secret_store.h"

#include <QHash>

// An in-memory secret store that can be told to fail, as a machine without a secret
// service does (reads give nothing, writes and removals give false).
class FakeSecretStore final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    void setFailing(bool failing) { m_failing = failing; }
    bool contains(const QString &key) const { return m_entries.contains(key); }
    QString value(const QString &key) const { return m_entries.value(key); }
    void set(const QString &key, const QString &value) { m_entries.insert(key, value); }
    int writes() const { return m_writes; }

private:
    QHash<QString, QString> m_entries;
    bool m_failing = false;
    int m_writes = 0;
};
