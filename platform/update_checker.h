#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// Learns from the maker's appcast feed whether a newer version exists and tells the
// application, which shows the version's page. It never downloads or runs anything.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Each throws std::runtime_error when it cannot do what it is asked.
    virtual QCoro::Task<void> setFeedUrl(QUrl feedUrl) = 0;
    // Reads the feed on its own every `interval` from now on; those reads fail quietly.
    virtual QCoro::Task<void> setScheduledCheckInterval(std::chrono::seconds interval) = 0;
    // One read of the feed. In the foreground (a check the user asked for) it returns
    // once the feed has been read, and throws when the feed could not be read or was no
    // feed; in the background it returns once the read has started and fails quietly.
    virtual QCoro::Task<void> checkForUpdates(bool inForeground) = 0;

signals:
    // A version newer than the running one, told once per version.
    void newerVersionAvailable(const QString &version, const QUrl &pageUrl);
};

// The checker over HTTP: the feed is RSS 2.0 whose items carry a <version> and a
// <link> to the version's page; redirects are not followed.
class FeedUpdateChecker : public UpdateChecker
{
    Q_OBJECT
public:
    FeedUpdateChecker(QString runningVersion, std::chrono::milliseconds readTimeout, QObject *parent = nullptr);

    QCoro::Task<void> setFeedUrl(QUrl feedUrl) override;
    QCoro::Task<void> setScheduledCheckInterval(std::chrono::seconds interval) override;
    QCoro::Task<void> checkForUpdates(bool inForeground) override;

    struct FeedEntry
    {
        QString version;
        QUrl pageUrl;
    };
    // The newest entry of a feed whose version isVersion, or an empty one when it names
    // none; nothing when the text is not well-formed XML. Its page is kept only when it
    // uses https (or http to this machine).
    static std::optional<FeedEntry> newestEntry(const QByteArray &feed);
    // A version of at most 64 characters: dotted numbers ("1.2.10"), perhaps followed by
    // "-" and a pre-release tag of dotted identifiers of letters, digits and "-" ("rc1",
    // "beta.2").
    static bool isVersion(const QString &text);
    // Whether `candidate` is a later version than `running`, both isVersion: numbers
    // compared part by part as numbers of any length, a missing part counting as 0; at
    // equal numbers a release is later than its pre-releases, and tags compare
    // identifier by identifier (numbers as numbers, before words). False when either is
    // no version.
    static bool isNewer(const QString &candidate, const QString &running);

signals:
    // One read of the feed ended, whatever its outcome.
    void feedRead();

private:
    // Throws std::runtime_error when the feed could not be read or was no feed.
    QCoro::Task<void> readFeed();
    // The same, its failure logged and dropped.
    QCoro::Task<void> readFeedQuietly();

    QString m_runningVersion;
    std::chrono::milliseconds m_readTimeout;
    QUrl m_feedUrl;
    QString m_announcedVersion;
    class QTimer *m_schedule = nullptr;
};
