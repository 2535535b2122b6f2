/*
 * Runs the update actions against two checkers: a counting one that throws on demand, and
 * FeedUpdateChecker reading a feed from a local fake cloud. A test hands its checker to
 * PlatformServices, keeps a reference for inspection, awaits checkForUpdatesNow() and then
 * compares the answer text, the signals and the captured log. init() points the bundled config at
 * the fake cloud and resets the updater, so that no setup done by one test carries over into the
 * next. The version table needs none of this and calls the comparison directly.
 */
#include "backend/firebase/firebase_config.h"
#include "custom_code/actions/update_actions.h"
#include "platform_services.h"
#include "update_checker.h"
#include "await_outcome.h"
#include "fakecloud_fixture.h"
#include "log_capture.h"
#include "test_environment.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// Counts what the update actions ask of the checker and fails on demand.
class CountingChecker : public UpdateChecker
{
public:
    // Counts attempts, not successes: it goes up before the failure test, so a call that throws is
    // included.
    int feedCalls = 0;
    int intervalCalls = 0;
    // Counts completed foreground checks only; a call that throws leaves it alone.
    int checks = 0;
    // Read by setFeedUrl() and checkForUpdates(); setScheduledCheckInterval() ignores it.
    bool failing = false;
    QUrl feed;
    std::chrono::seconds interval{0};

    // Being a coroutine, it keeps a thrown exception in the task and rethrows it where the task is
    // awaited, which is where the actions meet the failure.
    QCoro::Task<void> setFeedUrl(QUrl url) override
    {
        ++feedCalls;
        if (failing)
            throw std::runtime_error("checker unavailable");
        feed = url;
        co_return;
    }
    QCoro::Task<void> setScheduledCheckInterval(std::chrono::seconds seconds) override
    {
        ++intervalCalls;
        interval = seconds;
        co_return;
    }
    QCoro::Task<void> checkForUpdates(bool inForeground) override
    {
        // A background request is refused as well, so an "ok" from checkForUpdatesNow() proves
        // that it asked for a foreground check.
        if (failing || !inForeground)
            throw std::runtime_error("checker unavailable");
        ++checks;
        co_return;
    }
};

} // namespace

class TestUpdateActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env, so that it is also destroyed first should cleanup() not run.
    std::unique_ptr<FakeCloudFixture> m_cloud;

    void configure(const QUrl &updates)
    {
        AppConfig config;
        config.updatesBaseUrl = updates;
        setBundledAppConfig(config);
    }

private slots:
    // The config comes last because it needs the address of the cloud made just before it.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_cloud = std::make_unique<FakeCloudFixture>();
        resetAutoUpdaterForTesting();
        configure(m_cloud->updatesBaseUrl());
    }

    // Undoes init() backwards: the config that names the cloud goes before the cloud, and the
    // environment goes last.
    void cleanup()
    {
        clearBundledAppConfig();
        m_cloud.reset();
        m_env.reset();
    }

    // A failed setup is tried again by the next check, while a successful one is not repeated:
    // feedCalls is 1 after the failure, 2 after the retry, and still 2 after another init and
    // check.
    void setUpOnceAndRetriedAfterAFailure()
    {
        auto owned = std::make_unique<CountingChecker>();
        // Taken before the move: moving the unique_ptr hands over ownership but leaves the object
        // at its address.
        CountingChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));

        checker.failing = true;
        LogCapture log;
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("failed"));
        // The failed setup does not end the action. The check is still attempted and fails by
        // itself, hence two lines in this order.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("ORVANE updater: init failed: checker unavailable"),
                                           QStringLiteral("ORVANE updater: manual check failed: checker unavailable")}));

        checker.failing = false;
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
        QCOMPARE(checker.feedCalls, 2);
        QCOMPARE(checker.feed, QUrl(m_cloud->updatesBaseUrl().toString() + QStringLiteral("/appcast-macos.xml")));
        // One day: 24 * 3600 seconds.
        QCOMPARE(checker.interval, std::chrono::seconds(86400));

        awaitTask(initAutoUpdater());
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
        QCOMPARE(checker.feedCalls, 2);
        // One, although setup ran twice: the first run threw in setFeedUrl() and never got as far
        // as the interval.
        QCOMPARE(checker.intervalCalls, 1);
        QCOMPARE(checker.checks, 2);
    }

    // The running version is 1.2.0. "1.10.0" is newer because 10 > 2 as numbers, though it sorts
    // lower as text; "1.2" equals 1.2.0; the null string stands for a feed that offers nothing.
    void newerVersionShownOnce_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("shown");
        QTest::newRow("newer") << QStringLiteral("1.10.0") << true;
        QTest::newRow("same") << QStringLiteral("1.2") << false;
        QTest::newRow("older") << QStringLiteral("1.1.9") << false;
        QTest::newRow("none") << QString() << false;
    }

    // Both rounds find the same offer, yet the signal comes once. The count of two feed reads
    // shows that the second round did read the feed and kept quiet about a version already
    // announced.
    void newerVersionShownOnce()
    {
        QFETCH(QString, offered);
        QFETCH(bool, shown);
        auto owned = std::make_unique<FeedUpdateChecker>(QStringLiteral("1.2.0"), std::chrono::seconds(5));
        FeedUpdateChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));
        // The page holds &, < and >, which have a meaning in XML, so the comparison at the end
        // also shows that they pass through the feed unchanged.
        m_cloud->updateFeed().setNewestVersion(offered, QStringLiteral("https://orvane.example/download?v=1&x=<2>"));
        // Both spies must exist before the first check, as a spy records only what is emitted
        // after it connects.
        QSignalSpy newer(&checker, &UpdateChecker::newerVersionAvailable);
        QSignalSpy reads(&checker, &FeedUpdateChecker::feedRead);

        for (int round = 1; round <= 2; ++round) {
            QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
            // The signal may have come during the await. wait() looks only for a further emission,
            // so calling it then would run into its timeout.
            QVERIFY(reads.count() == round || reads.wait());
        }
        QCOMPARE(m_cloud->updateFeed().feedReads(), 2);
        QCOMPARE(newer.count(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(newer.first().at(0).toString(), offered);
            QCOMPARE(newer.first().at(1).toUrl(), QUrl(QStringLiteral("https://orvane.example/download?v=1&x=<2>")));
        }
    }

    // Each row asks whether the candidate is newer than the running version. False covers three
    // cases: older, equal, and a text on either side that is not accepted as a version.
    void versionsCompare_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        QTest::newRow("release after its pre-release") << "1.0.0"
                                                       << "1.0.0-rc1" << true;
        QTest::newRow("pre-release before its release") << "1.0.0-rc1"
                                                        << "1.0.0" << false;
        QTest::newRow("pre-release after the last release") << "1.1.0-beta"
                                                            << "1.0.0" << true;
        QTest::newRow("missing parts count as 0") << "0.1.0.0"
                                                  << "0.1.0" << false;
        QTest::newRow("a part more") << "0.1.0.1"
                                     << "0.1" << true;
        QTest::newRow("parts are numbers") << "1.10"
                                           << "1.9" << true;
        // "010" counts as 10, which is more than 9.
        QTest::newRow("leading zeros") << "1.010"
                                       << "1.9" << true;
        // Larger than 18446744073709551615, the highest unsigned 64-bit value, so a conversion to
        // an integer type would overflow.
        QTest::newRow("20-digit part") << "1.99999999999999999999"
                                       << "1.2" << true;
        // The parts differ only in the last digit, and a double would round both to the same
        // value.
        QTest::newRow("20-digit parts") << "1.99999999999999999998"
                                        << "1.99999999999999999999" << false;
        // The tag is split at its dots and numeric identifiers compare as numbers: 10 > 9.
        QTest::newRow("tags by identifier") << "1.0.0-rc.10"
                                            << "1.0.0-rc.9" << true;
        QTest::newRow("words after numbers") << "1.0.0-alpha.beta"
                                             << "1.0.0-alpha.1" << true;
        QTest::newRow("longer tag") << "1.0.0-alpha.1"
                                    << "1.0.0-alpha" << true;
        // "1." and 62 digits make 64 characters, the longest text accepted. With one digit more
        // the number is larger still, but the text no longer counts as a version.
        QTest::newRow("64 characters") << "1." + QString(62, QLatin1Char('1')) << "1.0" << true;
        QTest::newRow("65 characters") << "1." + QString(63, QLatin1Char('1')) << "1.0" << false;
        QTest::newRow("not a version") << "2.0 final"
                                       << "1.0" << false;
        QTest::newRow("empty part") << "2..0"
                                    << "1.0" << false;
        // With nothing valid to compare against, no candidate is newer, so such a build is offered
        // no update.
        QTest::newRow("running no version") << "2.0"
                                            << "dev" << false;
    }

    void versionsCompare()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(FeedUpdateChecker::isNewer(candidate, running), newer);
    }

    // The dialog shows the version and opens the page: an overlong version is no version,
    // and a page that does not come over https is not offered.
    void feedEntriesAreChecked_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("shown");
        // Empty while shown is true means that the version is announced with an empty URL; for a
        // row that is not shown it is not looked at.
        QTest::addColumn<QString>("offeredPage");
        QTest::newRow("https page") << "2.0.0"
                                    << "https://orvane.example/v2" << true << "https://orvane.example/v2";
        // Plain http is accepted for the loopback address.
        QTest::newRow("page on this machine") << "2.0.0"
                                              << "http://127.0.0.1:8765/v2" << true << "http://127.0.0.1:8765/v2";
        // Only the page is dropped; the version is still announced.
        QTest::newRow("plain http page") << "2.0.0"
                                         << "http://orvane.example/v2" << true << "";
        QTest::newRow("no page") << "2.0.0"
                                 << "javascript:alert(1)" << true << "";
        QTest::newRow("2 MB version") << "2." + QString(2 * 1024 * 1024, QLatin1Char('9'))
                                      << "https://orvane.example/v2" << false << "";
    }

    void feedEntriesAreChecked()
    {
        QFETCH(QString, version);
        QFETCH(QString, page);
        QFETCH(bool, shown);
        QFETCH(QString, offeredPage);
        auto owned = std::make_unique<FeedUpdateChecker>(QStringLiteral("1.2.0"), std::chrono::seconds(5));
        FeedUpdateChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));
        m_cloud->updateFeed().setNewestVersion(version, page);
        QSignalSpy newer(&checker, &UpdateChecker::newerVersionAvailable);
        QSignalSpy reads(&checker, &FeedUpdateChecker::feedRead);
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
        // Needs no wait: a foreground check answers only once the feed has been read.
        QCOMPARE(reads.count(), 1);
        QCOMPARE(newer.count(), shown ? 1 : 0);
        if (shown)
            QCOMPARE(newer.first().at(1).toUrl(), QUrl(offeredPage));
    }

    // A check the user asked for answers "failed" when the feed was not read: the service
    // down, the connection dropped, a redirect (never followed), or a reply that is no feed.
    void userCheckFailsWithoutAFeed_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("answer");
        // Only the start of the expected line, since the network error that follows it is worded
        // outside this test.
        QTest::addColumn<QString>("logged");
        QTest::newRow("none") << ""
                              << "ok"
                              << "";
        QTest::newRow("service down") << "down"
                                      << "failed"
                                      << "ORVANE updater: manual check failed: update feed not read: ";
        QTest::newRow("connection dropped") << "drop"
                                            << "failed"
                                            << "ORVANE updater: manual check failed: update feed not read: ";
        QTest::newRow("redirect") << "redirect"
                                  << "failed"
                                  << "ORVANE updater: manual check failed: update feed not read: HTTP 302";
        QTest::newRow("no feed") << "corrupt"
                                 << "failed"
                                 << "ORVANE updater: manual check failed: update feed not read: it is not a feed";
    }
    void userCheckFailsWithoutAFeed()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, answer);
        QFETCH(QString, logged);
        auto owned = std::make_unique<FeedUpdateChecker>(QStringLiteral("1.0.0"), std::chrono::seconds(5));
        FeedUpdateChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));
        fakecloud::UpdateFeedService &feed = m_cloud->updateFeed();
        // Far above the running 1.0.0, so a feed that is read must raise the signal, and silence
        // means that it was not read.
        feed.setNewestVersion(QStringLiteral("9.0"), QStringLiteral("https://orvane.example/"));
        // Setup is finished before the trouble starts, so what fails afterwards is the check
        // alone.
        awaitTask(initAutoUpdater());
        if (trouble == QLatin1String("down"))
            m_cloud->server().stop();
        else if (trouble == QLatin1String("drop"))
            feed.queueFault(fakecloud::ReplyFault::drop(), 3); // Qt tries a request up to three times
        else if (trouble == QLatin1String("redirect"))
            feed.setRedirect(m_cloud->server().origin().toUtf8() + "/updates/appcast-macos.xml?again");
        else if (trouble == QLatin1String("corrupt"))
            feed.queueFault(fakecloud::ReplyFault::corrupt());
        QSignalSpy newer(&checker, &UpdateChecker::newerVersionAvailable);
        LogCapture log;
        QCOMPARE(awaitTask(checkForUpdatesNow()), answer);
        QCOMPARE(newer.count(), trouble.isEmpty() ? 1 : 0);
        const QStringList failures = log.lines().filter(QStringLiteral("manual check failed"));
        // One line for each failed check; a size of 1 here also guarantees that first() below has
        // an element.
        QCOMPARE(failures.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty())
            QVERIFY2(failures.first().startsWith(logged), qPrintable(failures.first()));
        // The redirect leads back to the same feed path, so following it would have read the feed
        // a second time.
        if (trouble == QLatin1String("redirect"))
            QCOMPARE(feed.feedReads(), 1);
    }

    // The daily check and a check in the background stay quiet about a feed they could
    // not read: one log line, no failure.
    void backgroundCheckStaysQuiet()
    {
        auto owned = std::make_unique<FeedUpdateChecker>(QStringLiteral("1.0.0"), std::chrono::seconds(5));
        FeedUpdateChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));
        // The checker is driven directly, without the action's setup, so the test must supply the
        // feed address itself.
        awaitTask(checker.setFeedUrl(updateFeedUrl()));
        m_cloud->server().stop();
        QSignalSpy reads(&checker, &FeedUpdateChecker::feedRead);
        LogCapture log;
        // Must not throw, unlike a foreground check with the server down. The read may end after
        // the task does, hence the wait below; feedRead comes for a failed read too.
        awaitTask(checker.checkForUpdates(false));
        QVERIFY(reads.count() == 1 || reads.wait());
        QCOMPARE(log.lines().filter(QStringLiteral("update feed not read: ")).size(), 1);

        // A one-second interval lets a scheduled check happen within the three seconds waited, and
        // its failure adds the second log line.
        awaitTask(checker.setScheduledCheckInterval(std::chrono::seconds(1)));
        QVERIFY(reads.wait(3000));
        QCOMPARE(log.lines().filter(QStringLiteral("update feed not read: ")).size(), 2);
    }
};

// Starts a QCoreApplication without a GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateActions)
#include "tst_update_actions.moc"
