#include "await_outcome.h"
#include "keychain_secret_store.h"

#include <QElapsedTimer>
#include <QTest>

#include <QCoro/QCoroTask>

// Without a secret service the store fails at once instead of stalling start-up.
class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No session bus, so no secret service (and no real keychain touched).
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus");
    }

    void failsWithoutSecretService()
    {
        KeychainSecretStore store(QStringLiteral("orvane-test"), std::chrono::milliseconds(20000));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(awaitTask(store.write(QStringLiteral("k"), QStringLiteral("secret-value"))), false);
        QCOMPARE(awaitTask(store.read(QStringLiteral("k"))), std::nullopt);
        // Well below the time-out: the failure came from the missing service, not from waiting.
        QVERIFY(clock.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
