/*
 * Keeps secrets in a hash and answers without waiting. While the store is failing, its entries
 * stay unchanged.
 */
#include "fake_secret_store.h"

QCoro::Task<std::optional<QString>> FakeSecretStore::read(QString key)
{
    if (m_failing || !m_entries.contains(key))
        co_return std::nullopt;
    co_return m_entries.value(key);
}

QCoro::Task<bool> FakeSecretStore::write(QString key, QString value)
{
    // Counted before the failure check, so failed attempts count too.
    ++m_writes;
    if (m_failing)
        co_return false;
    m_entries.insert(key, value);
    co_return true;
}

QCoro::Task<bool> FakeSecretStore::remove(QString key)
{
    if (m_failing)
        co_return false;
    // Removing an absent key also gives true.
    m_entries.remove(key);
    co_return true;
}
