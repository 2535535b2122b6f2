#include "update_checker.h"

#include "app_config.h"
#include "http_call.h"
#include "log_categories.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVersionNumber>
#include <QXmlStreamReader>

#include <stdexcept>

FeedUpdateChecker::FeedUpdateChecker(QString runningVersion, std::chrono::milliseconds readTimeout, QObject *parent)
    : UpdateChecker(parent)
    , m_runningVersion(std::move(runningVersion))
    , m_readTimeout(readTimeout)
    , m_schedule(new QTimer(this))
{
    connect(m_schedule, &QTimer::timeout, this, [this] { readFeed(); });
}

QCoro::Task<void> FeedUpdateChecker::setFeedUrl(QUrl feedUrl)
{
    if (!feedUrl.isValid() || !isPermittedServiceUrl(feedUrl))
        throw std::runtime_error("the update feed address must use https");
    m_feedUrl = std::move(feedUrl);
    co_return;
}

QCoro::Task<void> FeedUpdateChecker::setScheduledCheckInterval(std::chrono::seconds interval)
{
    if (interval.count() <= 0)
        throw std::runtime_error("the check interval must be positive");
    m_schedule->start(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
    co_return;
}

QCoro::Task<void> FeedUpdateChecker::checkForUpdates(bool inForeground)
{
    Q_UNUSED(inForeground); // both kinds only tell of a newer version
    if (m_feedUrl.isEmpty())
        throw std::runtime_error("no update feed is set");
    readFeed();
    co_return;
}

QCoro::Task<void> FeedUpdateChecker::readFeed()
{
    QPointer<FeedUpdateChecker> self(this);
    const HttpExchange reply = co_await HttpCall("GET", m_feedUrl).timeout(m_readTimeout).owner(this).send();
    if (!self)
        co_return;
    const auto done = qScopeGuard([self] {
        if (self)
            emit self->feedRead();
    });
    if (!reply.ok()) {
        qCInfo(lcNet).noquote() << QStringLiteral("update feed not read: %1")
                                           .arg(reply.outcome == HttpExchange::Outcome::Finished
                                                    ? QStringLiteral("HTTP %1").arg(reply.status)
                                                    : reply.errorString);
        co_return;
    }
    const FeedEntry newest = newestEntry(reply.body);
    if (newest.version.isEmpty() || !isNewer(newest.version, self->m_runningVersion)
        || newest.version == self->m_announcedVersion)
        co_return;
    self->m_announcedVersion = newest.version;
    emit self->newerVersionAvailable(newest.version, newest.pageUrl);
}

FeedUpdateChecker::FeedEntry FeedUpdateChecker::newestEntry(const QByteArray &feed)
{
    FeedEntry newest;
    QXmlStreamReader xml(feed);
    FeedEntry item;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("item")) {
            inItem = true;
            item = FeedEntry();
        } else if (inItem && xml.isStartElement() && xml.name() == QLatin1String("version")) {
            item.version = xml.readElementText().trimmed();
        } else if (inItem && xml.isStartElement() && xml.name() == QLatin1String("link")) {
            item.pageUrl = QUrl(xml.readElementText().trimmed());
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            inItem = false;
            if (!item.version.isEmpty() && (newest.version.isEmpty() || isNewer(item.version, newest.version)))
                newest = item;
        }
    }
    if (xml.hasError())
        return {};
    // Only a web page is offered to the user.
    if (!newest.pageUrl.isValid() || (newest.pageUrl.scheme() != QLatin1String("https")
                                      && newest.pageUrl.scheme() != QLatin1String("http")))
        newest.pageUrl = QUrl();
    return newest;
}

bool FeedUpdateChecker::isNewer(const QString &candidate, const QString &running)
{
    return QVersionNumber::compare(QVersionNumber::fromString(candidate), QVersionNumber::fromString(running)) > 0;
}
