/*
 * Turns a stream of document snapshots into one awaited yes or no. The coroutine gives a watch to
 * a local waiter, suspends on the waiter's signal and returns the value it carried. The waiter
 * lives in the coroutine's frame, so its watch and timer end with the call.
 */
#include "company_activation.h"

#include "app_timings.h"
#include "document_client.h"
#include "next_signal.h"
#include "platform_services.h"

#include <QTimer>

namespace {

// Decides once, on the first of: an active snapshot, a failed watch, the time limit.
class ActivationWaiter : public QObject
{
    Q_OBJECT
public:
    explicit ActivationWaiter(std::unique_ptr<DocumentWatch> watch)
        : m_watch(std::move(watch))
    {
        connect(m_watch.get(), &DocumentWatch::snapshot, this, [this](const DocumentSnapshot &snapshot) {
            if (snapshot.exists
                && snapshot.data.value(QStringLiteral("subscription_status")) == QVariant(QStringLiteral("active")))
                decide(true);
        });
        connect(m_watch.get(), &DocumentWatch::failed, this, [this] { decide(false); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { decide(false); });
        m_timer.start(appTimings().companyActivationMs);
    }

signals:
    void decided(bool active);

private:
    void decide(bool active)
    {
        // Further snapshots or a late timeout may follow the first decision; dropping them keeps
        // decided to a single emission.
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        m_watch.reset();
        emit decided(active);
    }

    std::unique_ptr<DocumentWatch> m_watch;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace

QCoro::Task<bool> waitForCompanyActivation(QString companyId)
{
    // Tested before documents() is used; an empty id would otherwise watch the bare path
    // "companies/".
    if (companyId.isEmpty() || !PlatformServices::hasDocuments())
        co_return false;
    ActivationWaiter waiter(PlatformServices::documents().watch(QStringLiteral("companies/") + companyId));
    const std::optional<bool> active = co_await nextSignal(&waiter, &ActivationWaiter::decided);
    // A wait that ends without a value counts as not active.
    co_return active.value_or(false);
}

#include "company_activation.moc"
