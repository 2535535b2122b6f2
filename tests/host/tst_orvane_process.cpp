#include "fakecloud_fixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The desktop's secret service on a session bus of its own, one that is slow to answer:
// it confirms that it is there, then holds every request until released, and then
// answers each with a failure. The program's own secret-store client talks to it as to
// the real one (the desktop's wallet service, which the client picks on that desktop).
class SlowSecretService : public QDBusVirtualObject
{
public:
    static QString serviceName() { return QStringLiteral("org.kde.kwalletd5"); }
    // What the program needs to find this service.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        return environment;
    }

    // The reason when the bus or the service could not start; empty once both run.
    QString start(const QString &folder)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        QFile config(QDir(folder).filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return config.errorString();
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                         .arg(folder)
                         .toUtf8());
        config.close();
        m_daemon.start(daemon,
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address=1"),
                        QStringLiteral("--nofork")});
        QSignalSpy printed(&m_daemon, &QProcess::readyReadStandardOutput);
        if (!m_daemon.waitForStarted() || !printed.wait(10000))
            return QStringLiteral("the session bus did not start: ")
                + QString::fromUtf8(m_daemon.readAllStandardError());
        m_address = QString::fromUtf8(m_daemon.readAllStandardOutput()).trimmed();
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("slow")));
        if (!m_bus->isConnected() || !m_bus->registerService(serviceName())
            || !m_bus->registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath))
            return QStringLiteral("the secret service did not register");
        return QString();
    }

    ~SlowSecretService() override
    {
        if (m_bus) {
            m_bus->unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(QStringLiteral("slow"));
        }
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    int heldRequests() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_held.size() + m_answered;
    }

    void answerHeld()
    {
        const QMutexLocker lock(&m_mutex);
        for (const QDBusMessage &request : std::as_const(m_held))
            m_bus->send(request.createErrorReply(QDBusError::Failed, QStringLiteral("no wallet")));
        m_answered += m_held.size();
        m_held.clear();
    }

    QString introspect(const QString &) const override { return QString(); }
    // May run on the bus's own thread.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QMutexLocker lock(&m_mutex);
        // The client first asks, and waits for, whether the service is there at all.
        if (!m_confirmed && message.member() == QLatin1String("networkWallet")) {
            m_confirmed = true;
            connection.send(message.createReply(QStringLiteral("kdewallet")));
            return true;
        }
        message.setDelayedReply(true);
        m_held.append(message);
        return true;
    }

private:
    mutable QMutex m_mutex;
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_confirmed = false;
    QList<QDBusMessage> m_held;
    int m_answered = 0;
};

} // namespace

// The program itself, started as a process with a home of its own and a copy of the
// program beside the configuration it reads.
class TestOrvaneProcess : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(QDir().mkpath(programFolder()));
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_PROGRAM), program()));
    }

    void paintsItsFirstPageAndExits()
    {
        FakeCloudFixture cloud;
        QVERIFY(cloud.isListening());
        writeConfiguration(cloud);

        const Run run = runProgram();
        QVERIFY2(run.finished, "the program did not end");
        QVERIFY2(run.output.startsWith("first-paint "), run.errors.constData());
        QCOMPARE(run.exitCode, 0);
    }

    // The program reads the remembered sign-in from the secret store at start; here the
    // store answers only once the program has painted its first page and is ending. The
    // program ends that read, which is still waiting, and exits cleanly (under the
    // sanitizers: nothing of it is left behind).
    void endsWhileTheSecretStoreIsReading()
    {
        SlowSecretService secrets;
        const QString problem = secrets.start(m_root->path());
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        FakeCloudFixture cloud;
        QVERIFY(cloud.isListening());
        writeConfiguration(cloud);

        QProcessEnvironment environment = secrets.environment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvane.ui.info=true"));
        const Run run = runProgram(environment, [&secrets] { secrets.answerHeld(); });
        QVERIFY2(run.finished, "the program did not end");
        QVERIFY2(run.output.startsWith("first-paint "), run.errors.constData());
        QVERIFY2(secrets.heldRequests() > 0, "the program did not ask the secret store");
        const qsizetype ending = run.errors.indexOf("Ending the tasks still waiting: ");
        QVERIFY2(ending >= 0, run.errors.constData());
        const QByteArray waiting = run.errors.mid(ending, run.errors.indexOf('\n', ending) - ending);
        QVERIFY2(waiting.contains("restore session:"), waiting.constData());
        QVERIFY2(!run.errors.contains("still pending at the end of the program"), run.errors.constData());
        QVERIFY2(run.exitCode == 0, run.errors.constData());
    }

    void missingConfigurationExitsWithItsMessage()
    {
        const Run run = runProgram();
        QVERIFY2(run.finished, "the program did not end");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains("orvane.json"), run.errors.constData());
    }

private:
    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };

    void writeConfiguration(FakeCloudFixture &cloud)
    {
        const QString origin = cloud.server().origin();
        const QJsonObject config{{"project",
                                  QJsonObject{{"projectId", FakeCloudFixture::projectId()},
                                              {"apiKey", "dev-client-key"},
                                              {"functionsRegion", "us-central1"}}},
                                 {"services",
                                  QJsonObject{{"identity", cloud.identityBaseUrl().toString()},
                                              {"token", cloud.tokenBaseUrl().toString()},
                                              {"documents", cloud.documentsBaseUrl().toString()},
                                              {"functions", cloud.functionsUrl().toString()},
                                              {"modelRouting", cloud.modelRoutingBaseUrl().toString()},
                                              {"updates", origin + "/updates"},
                                              {"makerWebsite", origin + "/"}}}};
        QFile file(QDir(programFolder()).filePath(QStringLiteral("orvane.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(config).toJson());
    }

    QString programFolder() const { return m_root->filePath(QStringLiteral("host")); }
    QString program() const { return QDir(programFolder()).filePath(QStringLiteral("orvane")); }

    // The fake cloud answers from this process's event loop, so the wait spins it.
    // `painted` runs once the program has told of its first paint.
    Run runProgram(const QProcessEnvironment &extra = {}, std::function<void()> painted = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(extra);
        environment.insert(QStringLiteral("HOME"), m_root->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root->filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root->filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVANE_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        QSignalSpy finished(&process, &QProcess::finished);
        Run run;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
            run.output += process.readAllStandardOutput();
            if (painted && run.output.startsWith("first-paint "))
                std::exchange(painted, {})();
        });
        process.start(program(), {});
        run.finished = finished.wait(60000);
        if (!run.finished)
            process.kill();
        run.exitCode = process.exitCode();
        run.output += process.readAllStandardOutput();
        run.errors = process.readAllStandardError();
        return run;
    }

    std::unique_ptr<QTemporaryDir> m_root;
};

QTEST_MAIN(TestOrvaneProcess)
#include "tst_orvane_process.moc"
