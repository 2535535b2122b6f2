/*
 * Runs removeLocalUserData against database files and folders on disk and checks what goes and
 * what stays. storeChats gives a user chats and prompt times, putFile makes folders in the shared
 * Documents folders, and after the call the tests look at the disk, the preferences and
 * TsAppState. A shared folder shows its owner only by its name, which repeats a chat id, a chat
 * title or a prompt time, so the rows given to storeChats and the names given to putFile have to
 * be changed together.
 */
#include "app_preferences.h"
#include "app_state.h"
#include "backend/sqlite/sqlite_manager.h"
#include "custom_code/actions/local_user_data.h"
#include "custom_code/actions/user_folders.h"
#include "database_test_support.h"
#include "platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

struct Chat
{
    qint64 id;
    QString title;
    QString promptStoredAt; // UTC, as the database keeps it
};

// Opens the user's own database (made from the seed) and stores the chats with one
// prompt each; the user's database stays open.
void storeChats(const QString &uid, const QList<Chat> &chats)
{
    expectSchemaOk();
    // The rows land in the database opened last, so the user stored last is also the one whose
    // database is open when the test goes on.
    SQLiteManager::openUserDatabase(uid);
    SqliteDatabase &db = SQLiteManager::database();
    for (const Chat &chat : chats) {
        db.execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (?, ?)"), {chat.id, chat.title});
        db.execute(QStringLiteral("INSERT INTO prompts (chat_id, prompt_text, created_at) VALUES (?, 'q', ?)"),
                   {chat.id, chat.promptStoredAt});
    }
}

QString databasePath(const QString &uid)
{
    // The name has to match the one openUserDatabase gives the file, or the checks for a file that
    // is gone would pass by themselves.
    return QDir(SQLiteManager::databaseFolder()).filePath(QStringLiteral("orvane_%1.db").arg(uid));
}

} // namespace

class TestLocalUserData : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // A file in a folder of the shared Documents folder; gives the folder.
    QString putFile(const QString &sharedFolder, const QString &folder)
    {
        const QString path = orvaneUserFolderNow(sharedFolder) + QLatin1Char('/') + folder;
        // The file lies one level down so that a removal has to go through subfolders; mkpath also
        // makes the shared folder when it is missing.
        QDir().mkpath(path + QStringLiteral("/inner"));
        QFile file(path + QStringLiteral("/inner/file.bin"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write("x");
        return path;
    }

private slots:
    // Prompt folders are matched by time, and the database keeps UTC; with the zone fixed,
    // 10:00:00 stored and 10-00-02 in a folder name are two seconds apart on every computer.
    void initTestCase() { qputenv("TZ", "UTC"); }
    void init() { m_db = std::make_unique<TestDatabase>(); }
    void cleanup() { m_db.reset(); }

    // A shared folder goes only when ann's chats account for it and no other user's do: both users
    // have a chat titled Launch, so that PDF folder stays although ann's title matches.
    void removesWhatIsTheUsersAlone()
    {
        storeChats(QStringLiteral("bob"),
                   {{200, QStringLiteral("Budget"), QStringLiteral("2024-03-01 09:00:00")},
                    {201, QStringLiteral("Launch"), QStringLiteral("2024-03-02 09:00:00")}});
        // Ann comes last so that her database is the open one. The colon in her second title is an
        // underscore in the folder name, Road_ map, so titles are compared in their cleaned form.
        storeChats(QStringLiteral("ann"),
                   {{100, QStringLiteral("Launch"), QStringLiteral("2024-03-01 10:00:00")},
                    {101, QStringLiteral("Road: map"), QStringLiteral("2024-03-03 10:00:00")}});
        const QStringList annsFolders{
            putFile(kOrvaneMediaFolder, QStringLiteral("100")), putFile(kOrvaneMediaFolder, QStringLiteral("101")),
            putFile(kOrvaneFilesFolder, QStringLiteral("Prompt 01-03-2024 10-00-02")), // the run began 2 s later
            putFile(kOrvanePdfFolder, QStringLiteral("Road_ map - orvane"))};
        // Ann's prompt is stored at 10:00:00: the folder of 10-00-02 above counts as hers, the one
        // of 10-00-30 does not. The limit itself lies somewhere between and is not pinned here.
        const QStringList othersFolders{
            putFile(kOrvaneMediaFolder, QStringLiteral("200")),
            putFile(kOrvaneFilesFolder, QStringLiteral("Prompt 01-03-2024 09-00-01")),
            putFile(kOrvaneFilesFolder, QStringLiteral("Prompt 01-03-2024 10-00-30")), // no run of ann's
            putFile(kOrvanePdfFolder, QStringLiteral("Budget - orvane")),
            putFile(kOrvanePdfFolder, QStringLiteral("Launch - orvane"))}; // both have a chat of that title
        PreferencesStore &preferences = PlatformServices::preferences();
        AppPreferences::pendingEmailChange(QStringLiteral("ann")).write(preferences, QStringLiteral("{}"));
        AppPreferences::pendingEmailChange(QStringLiteral("bob")).write(preferences, QStringLiteral("{}"));
        const QString anns = databasePath(QStringLiteral("ann"));
        // SQLite's write-ahead log has to exist before the call, or the later check that it is
        // gone would prove nothing.
        QVERIFY(QFileInfo::exists(anns + QStringLiteral("-wal")));

        QCOMPARE(removeLocalUserData(QStringLiteral("ann")), QStringList());

        QVERIFY(!SQLiteManager::hasDatabase());
        for (const char *suffix : {"", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(anns + QLatin1String(suffix)), suffix);
        for (const QString &folder : annsFolders)
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        // Looking for the inner file also catches a folder that was emptied but left standing.
        for (const QString &folder : othersFolders)
            QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/inner/file.bin")), qPrintable(folder));
        QVERIFY(QFileInfo::exists(databasePath(QStringLiteral("bob"))));
        QVERIFY(!AppPreferences::pendingEmailChange(QStringLiteral("ann")).isStored(preferences));
        QVERIFY(AppPreferences::pendingEmailChange(QStringLiteral("bob")).isStored(preferences));
    }

    // The account's picks and switches are kept under keys without its id: they go, from
    // the preferences and the app state, and its tiles go off, so the next account on this
    // computer starts afresh. The computer's theme, language and window place stay.
    void forgetsTheAccountsChoices()
    {
        PreferencesStore &preferences = PlatformServices::preferences();
        TsAppState &state = TsAppState::instance();
        state.resetToDefaultsForTesting();
        state.initializePersistedState();
        state.setMaskingEnabled(true);
        state.setIsPrivacyModeEnabled(true);
        const QString picked = QStringLiteral("anthropic/claude-3-opus");
        AppPreferences::pickedModels.write(preferences, QStringLiteral(R"({"0":"%1"})").arg(picked));
        state.updateSelectedModelsAtIndex(0, [&](const QString &) { return picked; });
        state.addToSelectedPlatforms(QStringLiteral("Claude"));
        AppPreferences::pendingEmailChange(QStringLiteral("ann")).write(preferences, QStringLiteral("{}"));
        AppPreferences::themeMode.write(preferences, true);
        AppPreferences::locale.write(preferences, QStringLiteral("ar"));
        AppPreferences::windowGeometry.write(preferences, QStringLiteral(R"({"width":900})"));
        // Made after the set-up so that its signals do not count: the one signal expected below
        // stands for the whole reset, not one for each field.
        QSignalSpy changed(&state, &TsAppState::changed);

        removeLocalUserData(QStringLiteral("ann"));

        QVERIFY(!state.maskingEnabled());
        QVERIFY(!state.isPrivacyModeEnabled());
        QCOMPARE(state.selectedModels, TsAppState::defaultSelectedModels());
        QVERIFY(state.selectedPlatforms.isEmpty());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!AppPreferences::pickedModels.isStored(preferences));
        QVERIFY(!AppPreferences::masking.isStored(preferences));
        QVERIFY(!AppPreferences::privacyMode.isStored(preferences));
        QVERIFY(!AppPreferences::pendingEmailChange(QStringLiteral("ann")).isStored(preferences));
        QCOMPARE(AppPreferences::themeMode.read(preferences), std::optional<bool>(true));
        QCOMPARE(AppPreferences::locale.read(preferences), std::optional<QString>(QStringLiteral("ar")));
        QVERIFY(AppPreferences::windowGeometry.isStored(preferences));
        state.resetToDefaultsForTesting();
    }

    // Files of a database that cannot be read cannot be told apart: the shared folders stay.
    void anUnreadableDatabaseKeepsTheSharedFolders()
    {
        // The name follows the pattern of a user's database, so the call takes it for another
        // account's; text without SQLite's file header makes it unreadable.
        QFile other(databasePath(QStringLiteral("broken")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a database, and long enough to be read as one by mistake");
        other.close();
        storeChats(QStringLiteral("ann"), {{100, QStringLiteral("Launch"), QStringLiteral("2024-03-01 10:00:00")}});
        const QString media = putFile(kOrvaneMediaFolder, QStringLiteral("100"));

        // Folder 100 is ann's by its id and would go if the other database could be read. Keeping
        // it is not reported: the list is empty, and her own database still goes.
        QCOMPARE(removeLocalUserData(QStringLiteral("ann")), QStringList());

        QVERIFY(!QFileInfo::exists(databasePath(QStringLiteral("ann"))));
        QVERIFY(QFileInfo::exists(media));
    }

    // The id becomes part of a file name, so an empty one or one with path parts is turned away
    // before anything happens: even the open database stays open, which a valid id would have
    // closed.
    void aUserIdThatNamesNoFileRemovesNothing()
    {
        const QString shared = SQLiteManager::database().path();
        QCOMPARE(removeLocalUserData(QStringLiteral("../orvane_local")), QStringList());
        QCOMPARE(removeLocalUserData(QString()), QStringList());
        QVERIFY(SQLiteManager::hasDatabase());
        QVERIFY(QFileInfo::exists(shared));
    }
};

QTEST_GUILESS_MAIN(TestLocalUserData)
#include "tst_local_user_data.moc"
