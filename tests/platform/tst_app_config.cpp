/*
 * Checks how a JSON configuration becomes either a filled config or an error text that names the
 * file. Apart from the raw malformed inputs, the cases start from one valid object and change at
 * most one key, so a refusal can be traced to that key. The two file tests go through the disk
 * with loadAppConfig, while the table-driven ones hand bytes straight to parseAppConfig. Messages
 * are compared word for word, so a change of wording in the parser must be made here too.
 */
#include "app_config.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The baseline must satisfy the parser by itself. When the parser demands a further key, it has to
// be added here, or the accepting tests fail and a refusal may name the new key instead of the one
// under test.
QJsonObject validConfig()
{
    const QJsonObject project{{"projectId", "demo"}, {"apiKey", "client-key"}, {"functionsRegion", "us-central1"}};
    const QJsonObject services{{"identity", "https://id.example.com"},
                               {"token", "https://token.example.com"},
                               {"documents", "https://docs.example.com/v1"},
                               {"functions", "https://functions.example.com"},
                               {"modelRouting", "https://router.example.com"},
                               {"updates", "https://updates.example.com"},
                               {"makerWebsite", "https://example.com/"}};
    return QJsonObject{{"project", project}, {"services", services}};
}

// An undefined value removes the key, which lets one helper build both the missing and the
// wrong-value cases. A JSON null is not undefined and would be stored as null.
QByteArray withValue(const QString &section, const QString &key, const QJsonValue &value)
{
    QJsonObject root = validConfig();
    // toObject() gives a separate copy, so the change reaches the root only when the section is
    // inserted again below.
    QJsonObject inner = root.value(section).toObject();
    if (value.isUndefined())
        inner.remove(key);
    else
        inner.insert(key, value);
    root.insert(section, inner);
    return QJsonDocument(root).toJson();
}
} // namespace

class TestAppConfig : public QObject
{
    Q_OBJECT
private slots:
    void aValidFileIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AppConfig::fileName());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(validConfig()).toJson());
        // Closing writes out buffered bytes before loadAppConfig opens the same path.
        file.close();
        const AppConfigResult result = loadAppConfig(path);
        QVERIFY2(result.config.has_value(), qPrintable(result.error));
        QCOMPARE(result.config->projectId, QStringLiteral("demo"));
        QCOMPARE(result.config->documentsBaseUrl, QUrl(QStringLiteral("https://docs.example.com/v1")));
        QCOMPARE(result.config->tokenBaseUrl, QUrl(QStringLiteral("https://token.example.com")));
        QVERIFY(result.error.isEmpty());
    }

    void aMissingFileIsNamed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvane.json"));
        const AppConfigResult result = loadAppConfig(path);
        QVERIFY(!result.config);
        QCOMPARE(result.error, QStringLiteral("The configuration file %1 was not found.").arg(path));
    }

    void badContentIsRefusedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        // The type has to be spelled out, because a default-constructed QJsonValue is null and
        // withValue would insert it instead of removing the key.
        const auto undefined = QJsonValue(QJsonValue::Undefined);
        // An empty reason means that only the fixed start of the message is checked, so the detail
        // given for unparsable input is not pinned down.
        QTest::newRow("broken JSON") << QByteArray("{\"project\": {") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("not an object") << QByteArray("[1]") << "the top level is not an object";
        QTest::newRow("no project id") << withValue("project", "projectId", undefined)
                                       << "\"project.projectId\" is missing";
        QTest::newRow("no client key") << withValue("project", "apiKey", undefined) << "\"project.apiKey\" is missing";
        QTest::newRow("no service") << withValue("services", "updates", undefined)
                                    << "\"services.updates\" is missing or not a text";
        QTest::newRow("no token service") << withValue("services", "token", undefined)
                                          << "\"services.token\" is missing or not a text";
        QTest::newRow("service not a text") << withValue("services", "identity", 5)
                                            << "\"services.identity\" is missing or not a text";
        // The value is a string, so it passes the type check and is refused as an address.
        QTest::newRow("service not an address") << withValue("services", "functions", "::")
                                                << "\"services.functions\" is not a valid address";
        const QString httpsOnly = "\"services.modelRouting\" must use https (plain http is allowed only on this machine)";
        QTest::newRow("remote http") << withValue("services", "modelRouting", "http://router.example.com") << httpsOnly;
        QTest::newRow("other scheme") << withValue("services", "modelRouting", "ftp://router.example.com") << httpsOnly;
        QTest::newRow("loopback-looking name")
            << withValue("services", "modelRouting", "http://127.0.0.1.example.com") << httpsOnly;
        QTest::newRow("localhost-looking name")
            << withValue("services", "modelRouting", "http://localhost.example.com") << httpsOnly;
        // The https rule holds for an address with placeholders as well, before region and project
        // have been filled in.
        QTest::newRow("functions template over remote http")
            << withValue("services", "functions", "http://{region}-{project}.example.com")
            << "\"services.functions\" must use https (plain http is allowed only on this machine)";
        // In a host such as {region}-{project}.example.com this id would give
        // us-central1-demo.evil.example, because its slash ends the host and pushes the rest into
        // the path.
        QTest::newRow("project id that would change the host")
            << withValue("project", "projectId", "demo.evil.example/")
            << "\"project.projectId\" may hold only lower-case letters, digits and dashes";
    }

    void badContentIsRefusedWithItsReason()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        // Nothing is read from this path; the bytes are passed in and the path appears in the
        // message.
        const QString path = QStringLiteral("/etc/orvane/orvane.json");
        const AppConfigResult result = parseAppConfig(json, path);
        QVERIFY(!result.config);
        QVERIFY2(result.error.startsWith(QStringLiteral("The configuration file %1 is invalid: ").arg(path)),
                 qPrintable(result.error));
        if (!reason.isEmpty())
            QCOMPARE(result.error, QStringLiteral("The configuration file %1 is invalid: %2.").arg(path, reason));
    }

    void plainHttpIsAcceptedOnThisMachine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("IPv4 loopback") << "http://127.0.0.1:8765/openrouter";
        QTest::newRow("other IPv4 loopback") << "http://127.0.0.2:8765";
        // Host names ignore case, so the upper-case spelling has to count as this machine too.
        QTest::newRow("localhost") << "http://LOCALHOST:8765/";
        QTest::newRow("IPv6 loopback") << "http://[::1]:8765/";
    }

    void plainHttpIsAcceptedOnThisMachine()
    {
        QFETCH(QString, address);
        const AppConfigResult result = parseAppConfig(withValue("services", "modelRouting", address), "c.json");
        QVERIFY2(result.config.has_value(), qPrintable(result.error));
        QCOMPARE(result.config->modelRoutingBaseUrl, QUrl(address));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
