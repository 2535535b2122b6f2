#include "preferences_store.h"

#include <QTemporaryDir>
#include <QTest>

class TestPreferencesStore : public QObject
{
    Q_OBJECT
private slots:
    void valuesSurviveReopeningWithTheirTypes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/prefs.json"));
        {
            JsonFilePreferencesStore store(path);
            QVERIFY(store.setBool(QStringLiteral("b"), true));
            QVERIFY(store.setInt(QStringLiteral("i"), Q_INT64_C(9007199254740993)));
            QVERIFY(store.setString(QStringLiteral("s"), QStringLiteral("نص 'x'")));
            QVERIFY(store.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString()}));
            QVERIFY(store.setDouble(QStringLiteral("d"), 0.5));
        }
        JsonFilePreferencesStore reopened(path);
        QCOMPARE(reopened.getBool(QStringLiteral("b")), std::optional<bool>(true));
        QCOMPARE(reopened.getInt(QStringLiteral("i")), std::optional<qint64>(Q_INT64_C(9007199254740993)));
        QCOMPARE(reopened.getString(QStringLiteral("s")), std::optional<QString>(QStringLiteral("نص 'x'")));
        QCOMPARE(reopened.getStringList(QStringLiteral("l")),
                 std::optional<QStringList>(QStringList{QStringLiteral("a"), QString()}));
        QCOMPARE(reopened.getDouble(QStringLiteral("d")), std::optional<double>(0.5));
    }

    void aValueOfAnotherTypeReadsAsAbsent()
    {
        JsonFilePreferencesStore store{QString()};
        store.setString(QStringLiteral("k"), QStringLiteral("true"));
        QVERIFY(store.contains(QStringLiteral("k")));
        QVERIFY(!store.getBool(QStringLiteral("k")).has_value());
        QVERIFY(!store.getStringList(QStringLiteral("k")).has_value());
        QCOMPARE(store.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("true")));
    }

    void removeForgetsTheKey()
    {
        JsonFilePreferencesStore store{QString()};
        store.setBool(QStringLiteral("k"), false);
        store.remove(QStringLiteral("k"));
        QVERIFY(!store.contains(QStringLiteral("k")));
    }

    void aDamagedFileStartsEmptyAndIsReplacedOnWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        file.close();
        JsonFilePreferencesStore store(path);
        QVERIFY(!store.contains(QStringLiteral("k")));
        QVERIFY(store.setBool(QStringLiteral("k"), true));
        JsonFilePreferencesStore reopened(path);
        QCOMPARE(reopened.getBool(QStringLiteral("k")), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
