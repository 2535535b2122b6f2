#include "keychain_secret_store.h"

#include "log_categories.h"
#include "next_signal.h"
#include "task_end.h"

#include <utility>

#include <QPointer>
#include <QtGlobal>

#include <qt6keychain/keychain.h>

namespace {

struct JobOutcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QString text; // the secret read, for a read job
};

// Starts `job` and waits for it. The job deletes itself once finished; one that times
// out is left to finish (and delete itself) on its own, and one still running when the
// program's tasks end goes with them.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QPointer<QKeychain::Job> guard(job);
    bool finished = false;
    JobOutcome outcome;
    auto collect = [&finished, &outcome](QKeychain::Job *done) {
        finished = true;
        outcome.error = done->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done); read && done->error() == QKeychain::NoError)
            outcome.text = read->textData();
    };
    const QMetaObject::Connection connection = QObject::connect(job, &QKeychain::Job::finished, collect);
    job->start();
    if (!finished && guard)
        co_await nextSignal(job, &QKeychain::Job::finished, timeout);
    QObject::disconnect(connection);
    if (finished)
        co_return outcome;
    outcome.error = QKeychain::OtherError;
    if (TaskEnd::reached())
        delete guard.data(); // with its request to the secret service, which nobody reads now
    else
        qCWarning(lcAuth, "Secret store: the system's secret service did not answer in time.");
    co_return outcome;
}

// One line per process is enough to tell that secrets are not kept.
void logFailure(const char *what, QKeychain::Error error)
{
    if (TaskEnd::reached())
        return; // cut short by the end of the program, not failed by the store
    static bool logged = false;
    if (std::exchange(logged, true))
        return;
    if (error == QKeychain::NoBackendAvailable)
        qCInfo(lcAuth, "Secret store: no system secret service is available (%s).", what);
    else
        qCWarning(lcAuth, "Secret store: %s failed (error %d).", what, int(error));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString serviceName, std::chrono::milliseconds timeout)
    : m_serviceName(std::move(serviceName))
    , m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, m_timeout);
    if (outcome.error == QKeychain::NoError)
        co_return outcome.text;
    if (outcome.error != QKeychain::EntryNotFound)
        logFailure("reading", outcome.error);
    co_return std::nullopt;
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_serviceName);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job, m_timeout);
    if (outcome.error != QKeychain::NoError)
        logFailure("writing", outcome.error);
    co_return outcome.error == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_serviceName);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, m_timeout);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        logFailure("removing", outcome.error);
    co_return outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound;
}
