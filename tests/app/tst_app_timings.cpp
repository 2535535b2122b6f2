/*
 * Holds each AppTimings default listed here against a literal number of milliseconds.
 * defaults_data() reads the fields of one default-constructed object into rows, and defaults()
 * compares the pair in each row, so a changed duration fails under its own name. A deliberate
 * change has to be made in the row as well.
 */
#include "app_timings.h"

#include <QTest>

// Every duration users get, as the application is shipped.
class TestAppTimings : public QObject
{
    Q_OBJECT
private slots:
    void defaults_data()
    {
        // Built with no arguments, so the rows see the defaults that the type itself gives.
        const AppTimings t;
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        // Both columns are int, and Qt Test wants the streamed type to match its column; a field
        // of another integer type would need a cast.
        QTest::newRow("splash") << t.splashMs << 1000;
        QTest::newRow("no-user hold") << t.noUserEventHoldMs << 1000;
        QTest::newRow("theme change") << t.themeChangeMs << 200;
        QTest::newRow("page transition") << t.pageTransitionMs << 300;
        QTest::newRow("notice bar") << t.noticeBarMs << 4000;
        QTest::newRow("upload notice") << t.uploadNoticeMs << 4000;
        // 24 h x 3600 s x 1000 ms = 86400000, which still fits an int.
        QTest::newRow("upload notice with spinner") << t.uploadNoticeSpinnerMs << 86400000;
        QTest::newRow("callable call") << t.callableTimeoutMs << 60000;
        QTest::newRow("text model wait") << t.textModelTimeoutMs << 120000;
        QTest::newRow("image and audio model wait") << t.mediaModelTimeoutMs << 180000;
        QTest::newRow("stream cap") << t.streamCapMs << 600000;
        QTest::newRow("first retry") << t.firstRetryDelayMs << 4000;
        QTest::newRow("second retry") << t.secondRetryDelayMs << 10000;
        QTest::newRow("launch gap") << t.launchGapMs << 120;
        QTest::newRow("model list call") << t.restCallTimeoutMs << 60000;
        QTest::newRow("account call") << t.accountCallTimeoutMs << 30000;
        QTest::newRow("document poll") << t.documentPollMs << 2000;
        QTest::newRow("secret store") << t.secretStoreTimeoutMs << 60000;
        QTest::newRow("spinner turn") << t.spinnerTurnMs << 1000;
        QTest::newRow("company activation") << t.companyActivationMs << 600000;
        QTest::newRow("update check") << t.updateCheckIntervalMs << 86400000;
        QTest::newRow("key input debounce") << t.keyInputDebounceMs << 300;
        QTest::newRow("custom credit amount") << t.customAmountDebounceMs << 2000;
        QTest::newRow("heap release") << t.heapReleaseDelayMs << 500;
    }

    void defaults()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
    }
};

QTEST_GUILESS_MAIN(TestAppTimings)
#include "tst_app_timings.moc"
