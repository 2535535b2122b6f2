/*
 * Fetches an XML feed, picks the highest version in it and emits a signal when that is later than
 * the running one. Timer and background checks go through readFeedQuietly(), which logs failures;
 * foreground checks await readFeed() and pass its exceptions on. readFeed() hands the body to
 * newestEntry(), and both compare versions through isNewer(), which parses the texts into
 * VersionParts and orders them. setFeedUrl() has to come before checkForUpdates(), which throws
 * without an address.
 */
#include "update_checker.h"

#include "app_config.h"
#include "detached_task.h"
#include "http_call.h"
#include "log_categories.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <stdexcept>

FeedUpdateChecker::FeedUpdateChecker(QString runningVersion, std::chrono::milliseconds readTimeout, QObject *parent)
    : UpdateChecker(parent)
    , m_runningVersion(std::move(runningVersion))
    , m_readTimeout(readTimeout)
    , m_schedule(new QTimer(this))
{
    connect(m_schedule, &QTimer::timeout, this,
            [this] { launchDetached(readFeedQuietly(), QStringLiteral("update feed:"), lcNet()); });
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
    // Restarts a timer that is already running, so the next read comes one full interval from now.
    m_schedule->start(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
    co_return;
}

QCoro::Task<void> FeedUpdateChecker::checkForUpdates(bool inForeground)
{
    if (m_feedUrl.isEmpty())
        throw std::runtime_error("no update feed is set");
    if (inForeground)
        co_await readFeed();
    else
        launchDetached(readFeedQuietly(), QStringLiteral("update feed:"), lcNet());
}

QCoro::Task<void> FeedUpdateChecker::readFeed()
{
    // The checker may be destroyed during the wait below; after it, members are reached only
    // through self.
    QPointer<FeedUpdateChecker> self(this);
    const HttpExchange reply = co_await HttpCall("GET", m_feedUrl).timeout(m_readTimeout).owner(this).send();
    if (!self)
        throw std::runtime_error("the update checker went away");
    // Runs on every way out below, exceptions included, so feedRead comes after
    // newerVersionAvailable. self is tested again because a slot of that signal may delete the
    // checker.
    const auto done = qScopeGuard([self] {
        if (self)
            emit self->feedRead();
    });
    if (!reply.ok()) {
        const QString reason = reply.outcome == HttpExchange::Outcome::Finished
            ? QStringLiteral("HTTP %1").arg(reply.status)
            : reply.errorString;
        throw std::runtime_error(QStringLiteral("update feed not read: %1").arg(reason).toStdString());
    }
    const std::optional<FeedEntry> newest = newestEntry(reply.body);
    if (!newest)
        throw std::runtime_error("update feed not read: it is not a feed");
    // An empty version means that the feed named none. The last test keeps repeated reads from
    // announcing the same version again.
    if (newest->version.isEmpty() || !isNewer(newest->version, self->m_runningVersion)
        || newest->version == self->m_announcedVersion)
        co_return;
    // Recorded before the signal, so a check started from a slot does not announce it twice.
    self->m_announcedVersion = newest->version;
    emit self->newerVersionAvailable(newest->version, newest->pageUrl);
}

QCoro::Task<void> FeedUpdateChecker::readFeedQuietly()
{
    try {
        co_await readFeed();
    } catch (const std::exception &error) {
        // Touches no member, because the checker may be gone by now.
        qCInfo(lcNet).noquote() << QString::fromUtf8(error.what());
    }
}

std::optional<FeedUpdateChecker::FeedEntry> FeedUpdateChecker::newestEntry(const QByteArray &feed)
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
            // An RSS channel has a link of its own outside the items, which inItem keeps out.
            item.pageUrl = QUrl(xml.readElementText().trimmed());
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            inItem = false;
            // The order in the feed does not matter: of 1.9, 1.10 and 1.10-rc1, the entry 1.10 is
            // kept. Of equal versions the first stays.
            if (isVersion(item.version) && (newest.version.isEmpty() || isNewer(item.version, newest.version)))
                newest = item;
        }
    }
    // A feed cut off midway is dropped whole even if complete items were read, as the rest could
    // hold a newer one.
    if (xml.hasError())
        return std::nullopt;
    // Only a web page that comes over https is offered to the user.
    if (!newest.pageUrl.isValid() || newest.pageUrl.host().isEmpty() || !isPermittedServiceUrl(newest.pageUrl))
        newest.pageUrl = QUrl();
    return newest;
}

namespace {

// A version's parts: its numbers without leading zeros and its pre-release tag's
// identifiers. Empty numbers for a text that is no version.
struct VersionParts
{
    // Both lists are views into the text given to versionParts(), which must outlive them.
    QList<QStringView> numbers;
    QList<QStringView> tag;
};

constexpr qsizetype kLongestVersion = 64;

bool isDigits(QStringView text)
{
    // Takes ASCII digits only, since compareNumbers() relies on length and character order. Empty
    // text fails, which rejects "1..2" and "1.".
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isTagIdentifier(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
    });
}

QStringView withoutLeadingZeros(QStringView digits)
{
    // Keeps the last digit: "007" becomes "7", and "000" becomes "0" rather than empty text.
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    return digits;
}

VersionParts versionParts(QStringView text)
{
    if (text.isEmpty() || text.size() > kLongestVersion)
        return {};
    VersionParts parts;
    // The first dash splits the text and later ones belong to the tag: "1.02-rc-1.5" gives the
    // numbers 1 and 2 and the tag parts rc-1 and 5. One bad part empties the whole result.
    const qsizetype dash = text.indexOf(u'-');
    for (QStringView number : text.first(dash < 0 ? text.size() : dash).split(u'.')) {
        if (!isDigits(number))
            return {};
        parts.numbers.append(withoutLeadingZeros(number));
    }
    if (dash >= 0) {
        for (QStringView identifier : text.sliced(dash + 1).split(u'.')) {
            if (!isTagIdentifier(identifier))
                return {};
            parts.tag.append(identifier);
        }
    }
    return parts;
}

// Two numbers of any length, written without leading zeros.
int compareNumbers(QStringView a, QStringView b)
{
    // Without leading zeros the longer number is the larger, as 10 over 9, and no conversion can
    // overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Pre-release identifiers: numbers compare as numbers and come before words, which
// compare by their characters.
int compareIdentifiers(QStringView a, QStringView b)
{
    const bool aNumber = isDigits(a);
    const bool bNumber = isDigits(b);
    if (aNumber && bNumber)
        return compareNumbers(withoutLeadingZeros(a), withoutLeadingZeros(b));
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    // Goes by character code, so capitals come first: "RC" before "beta".
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int compareVersions(const VersionParts &a, const VersionParts &b)
{
    static const QString zero = QStringLiteral("0");
    // The shorter list is filled up with zeros: 1.2 equals 1.2.0, and 1.2.1 is later than 1.2.
    for (qsizetype i = 0; i < qMax(a.numbers.size(), b.numbers.size()); ++i) {
        const int order = compareNumbers(a.numbers.value(i, zero), b.numbers.value(i, zero));
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    // A release comes after its pre-releases.
    if (a.tag.isEmpty() || b.tag.isEmpty())
        return a.tag.isEmpty() == b.tag.isEmpty() ? 0 : a.tag.isEmpty() ? 1 : -1;
    // The first differing identifier decides: beta.2 comes before beta.10.
    for (qsizetype i = 0; i < qMin(a.tag.size(), b.tag.size()); ++i) {
        if (const int order = compareIdentifiers(a.tag.at(i), b.tag.at(i)))
            return order;
    }
    // When all shared identifiers are equal, the longer tag is later: rc.1 after rc.
    return a.tag.size() == b.tag.size() ? 0 : a.tag.size() < b.tag.size() ? -1 : 1;
}

} // namespace

bool FeedUpdateChecker::isVersion(const QString &text)
{
    return !versionParts(text).numbers.isEmpty();
}

bool FeedUpdateChecker::isNewer(const QString &candidate, const QString &running)
{
    const VersionParts offered = versionParts(candidate);
    const VersionParts current = versionParts(running);
    // Equal versions compare as 0 and so give false. 1.3.0-rc1 against 1.2.9 is decided at the
    // second number, before the tag is looked at, and gives true.
    return !offered.numbers.isEmpty() && !current.numbers.isEmpty() && compareVersions(offered, current) > 0;
}
