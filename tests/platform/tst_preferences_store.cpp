/*
 * Checks a JSON-backed preferences store by writing through one store object and reading through a
 * second one made from the same path, so the answers have to come from the file. File tests work
 * in a temporary folder that goes with the test, while the typing and removal tests build their
 * store from an empty path. The cases cover types, file and folder permissions, removal, and a
 * file that cannot be parsed.
 */
#include "preferences_store.h"
#include "private_files.h"

#include <QFileInfo>

#include <QTemporaryDir>
#include <QTest>

namespace {
// Owner, group and others, without the "user" flags that repeat the owner's.
constexpr QFileDevice::Permissions kAnyoneAtAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

class TestPreferencesStore : public QObject
{
    Q_OBJECT
private slots:
    void valuesSurviveReopeningWithTheirTypes()
    {
        QTemporaryDir dir;
        // The "sub" folder does not exist yet, so the first successful set also shows that the
        // store makes missing folders.
        const QString path = dir.filePath(QStringLiteral("sub/prefs.json"));
        {
            JsonFilePreferencesStore store(path);
            QVERIFY(store.setBool(QStringLiteral("b"), true));
            // 2^53 + 1, the smallest positive integer a double cannot hold: a store that passed it
            // through a JSON double would read back 9007199254740992.
            QVERIFY(store.setInt(QStringLiteral("i"), Q_INT64_C(9007199254740993)));
            QVERIFY(store.setString(QStringLiteral("s"), QStringLiteral("نص 'x'")));
            QVERIFY(store.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString()}));
            QVERIFY(store.setDouble(QStringLiteral("d"), 0.5));
        }
        // The first store has gone out of scope by now, so nothing held in its memory can answer
        // for the file.
        JsonFilePreferencesStore reopened(path);
        QCOMPARE(reopened.getBool(QStringLiteral("b")), std::optional<bool>(true));
        QCOMPARE(reopened.getInt(QStringLiteral("i")), std::optional<qint64>(Q_INT64_C(9007199254740993)));
        QCOMPARE(reopened.getString(QStringLiteral("s")), std::optional<QString>(QStringLiteral("نص 'x'")));
        QCOMPARE(reopened.getStringList(QStringLiteral("l")),
                 std::optional<QStringList>(QStringList{QStringLiteral("a"), QString()}));
        QCOMPARE(reopened.getDouble(QStringLiteral("d")), std::optional<double>(0.5));
    }

    // Preferences may hold personal choices: neither the file nor the folders made for it
    // are readable by other users, also when an earlier file was.
    void theFileAndItsNewFoldersAreTheOwnersOnly()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config/app"));
        const QString path = folder + QStringLiteral("/prefs.json");
        QVERIFY(JsonFilePreferencesStore(path).setBool(QStringLiteral("b"), true));
        const auto mode = [](const QString &file) { return QFileInfo(file).permissions() & kAnyoneAtAll; };
        QCOMPARE(mode(path), QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(mode(folder), kOwnerOnlyFolder);
        QCOMPARE(mode(dir.filePath(QStringLiteral("config"))), kOwnerOnlyFolder);

        // Opens the existing file to others, so the next write has to narrow the mode again
        // instead of keeping what it finds.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        QVERIFY(JsonFilePreferencesStore(path).setBool(QStringLiteral("b"), false));
        QCOMPARE(mode(path), QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    void aValueOfAnotherTypeReadsAsAbsent()
    {
        // The braces matter: with parentheses this line would declare a function taking a
        // function, not a store.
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
        // Stores false on purpose, so that presence has to be told apart from the value.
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
        // Closing flushes the damaged text to disk before the store reads it.
        file.close();
        JsonFilePreferencesStore store(path);
        QVERIFY(!store.contains(QStringLiteral("k")));
        QVERIFY(store.setBool(QStringLiteral("k"), true));
        // A second store can find the key only if the write replaced the damaged text with
        // something that parses.
        JsonFilePreferencesStore reopened(path);
        QCOMPARE(reopened.getBool(QStringLiteral("k")), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
