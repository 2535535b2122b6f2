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
    int feedCalls = 0;
    int intervalCalls = 0;
    int checks = 0;
    bool failing = false;
    QUrl feed;
    std::chrono::seconds interval{0};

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
    std::unique_ptr<FakeCloudFixture> m_cloud;

    void configure(const QUrl &updates)
    {
        AppConfig config;
        config.updatesBaseUrl = updates;
        setBundledAppConfig(config);
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_cloud = std::make_unique<FakeCloudFixture>();
        resetAutoUpdaterForTesting();
        configure(m_cloud->updatesBaseUrl());
    }

    void cleanup()
    {
        clearBundledAppConfig();
        m_cloud.reset();
        m_env.reset();
    }

    void setUpOnceAndRetriedAfterAFailure()
    {
        auto owned = std::make_unique<CountingChecker>();
        CountingChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));

        checker.failing = true;
        LogCapture log;
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("failed"));
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("ORVANE updater: init failed: checker unavailable"),
                                           QStringLiteral("ORVANE updater: manual check failed: checker unavailable")}));

        checker.failing = false;
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
        QCOMPARE(checker.feedCalls, 2);
        QCOMPARE(checker.feed, QUrl(m_cloud->updatesBaseUrl().toString() + QStringLiteral("/appcast-macos.xml")));
        QCOMPARE(checker.interval, std::chrono::seconds(86400));

        awaitTask(initAutoUpdater());
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
        QCOMPARE(checker.feedCalls, 2);
        QCOMPARE(checker.intervalCalls, 1);
        QCOMPARE(checker.checks, 2);
    }

    void newerVersionShownOnce_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("shown");
        QTest::newRow("newer") << QStringLiteral("1.10.0") << true;
        QTest::newRow("same") << QStringLiteral("1.2") << false;
        QTest::newRow("older") << QStringLiteral("1.1.9") << false;
        QTest::newRow("none") << QString() << false;
    }

    void newerVersionShownOnce()
    {
        QFETCH(QString, offered);
        QFETCH(bool, shown);
        auto owned = std::make_unique<FeedUpdateChecker>(QStringLiteral("1.2.0"), std::chrono::seconds(5));
        FeedUpdateChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));
        m_cloud->updateFeed().setNewestVersion(offered, QStringLiteral("https://orvane.example/download?v=1&x=<2>"));
        QSignalSpy newer(&checker, &UpdateChecker::newerVersionAvailable);
        QSignalSpy reads(&checker, &FeedUpdateChecker::feedRead);

        for (int round = 1; round <= 2; ++round) {
            QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
            QVERIFY(reads.count() == round || reads.wait());
        }
        QCOMPARE(m_cloud->updateFeed().feedReads(), 2);
        QCOMPARE(newer.count(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(newer.first().at(0).toString(), offered);
            QCOMPARE(newer.first().at(1).toUrl(), QUrl(QStringLiteral("https://orvane.example/download?v=1&x=<2>")));
        }
    }

    void redirectedFeedIsNotFollowed()
    {
        auto owned = std::make_unique<FeedUpdateChecker>(QStringLiteral("1.0.0"), std::chrono::seconds(5));
        FeedUpdateChecker &checker = *owned;
        PlatformServices::setUpdateChecker(std::move(owned));
        m_cloud->updateFeed().setNewestVersion(QStringLiteral("9.0"), QStringLiteral("https://orvane.example/"));
        m_cloud->updateFeed().setRedirect(m_cloud->server().origin().toUtf8() + "/updates/appcast-macos.xml?again");
        QSignalSpy newer(&checker, &UpdateChecker::newerVersionAvailable);
        QSignalSpy reads(&checker, &FeedUpdateChecker::feedRead);
        QCOMPARE(awaitTask(checkForUpdatesNow()), QStringLiteral("ok"));
        QVERIFY(reads.wait());
        QCOMPARE(m_cloud->updateFeed().feedReads(), 1);
        QCOMPARE(newer.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateActions)
#include "tst_update_actions.moc"
