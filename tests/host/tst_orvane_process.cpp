#include "fakecloud_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
        const QString origin = cloud.server().origin();
        const QJsonObject config{
            {"project", QJsonObject{{"projectId", FakeCloudFixture::projectId()},
                                    {"apiKey", "dev-client-key"},
                                    {"functionsRegion", "us-central1"}}},
            {"services", QJsonObject{{"identity", cloud.identityBaseUrl().toString()},
                                     {"token", cloud.tokenBaseUrl().toString()},
                                     {"documents", cloud.documentsBaseUrl().toString()},
                                     {"functions", cloud.functionsUrl().toString()},
                                     {"modelRouting", cloud.modelRoutingBaseUrl().toString()},
                                     {"updates", origin + "/updates"},
                                     {"makerWebsite", origin + "/"}}}};
        QFile file(QDir(programFolder()).filePath(QStringLiteral("orvane.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(config).toJson());
        file.close();

        const Run run = runProgram();
        QVERIFY2(run.finished, "the program did not end");
        QVERIFY2(run.output.startsWith("first-paint "), run.errors.constData());
        QCOMPARE(run.exitCode, 0);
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

    QString programFolder() const { return m_root->filePath(QStringLiteral("host")); }
    QString program() const { return QDir(programFolder()).filePath(QStringLiteral("orvane")); }

    // The fake cloud answers from this process's event loop, so the wait spins it.
    Run runProgram()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_root->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root->filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root->filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVANE_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(program(), {});
        Run run;
        run.finished = finished.wait(60000);
        if (!run.finished)
            process.kill();
        run.exitCode = process.exitCode();
        run.output = process.readAllStandardOutput();
        run.errors = process.readAllStandardError();
        return run;
    }

    std::unique_ptr<QTemporaryDir> m_root;
};

QTEST_MAIN(TestOrvaneProcess)
#include "tst_orvane_process.moc"
