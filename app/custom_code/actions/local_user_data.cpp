#include "local_user_data.h"

#include "app_preferences.h"
#include "app_state.h"
#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "custom_code/actions/pdf_export/export_chat_to_pdfs.h"
#include "custom_code/actions/prompt_engine/fan_out.h"
#include "custom_code/actions/table_files.h"
#include "custom_code/actions/user_folders.h"
#include "log_categories.h"
#include "platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace {

// A run names its table folder when it starts, a moment after its prompt is stored.
constexpr int kRunStartSeconds = 10;

// The names that one database's chats and runs gave their files in the shared folders.
struct SharedFileNames
{
    QSet<QString> media;  // "ORVANE Media/<chat id>"
    QSet<QString> tables; // "ORVANE files/Prompt <time of the run>"
    QSet<QString> pdfs;   // "ORVANE Prompt PDFs/<title> - orvane"

    void remove(const SharedFileNames &other)
    {
        media.subtract(other.media);
        tables.subtract(other.tables);
        pdfs.subtract(other.pdfs);
    }
};

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Throws SqliteError when the file cannot be read.
SharedFileNames sharedFileNamesIn(const QString &path)
{
    const std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path);
    SharedFileNames names;
    for (const SqlRow &row : db->query(QStringLiteral(
             "SELECT id FROM chats UNION SELECT chat_id FROM prompts UNION SELECT chat_id FROM ai_responses;")))
        names.media.insert(textOf(row.first()));
    for (const SqlRow &row : db->query(QStringLiteral("SELECT created_at FROM prompts;"))) {
        const std::optional<QDateTime> stored = parseSqliteDate(textOf(row.first()));
        for (int second = 0; stored && second <= kRunStartSeconds; ++second)
            names.tables.insert(safeFileName(PromptEngine::promptFolderLabel(stored->addSecs(second))));
    }
    for (const SqlRow &row : db->query(QStringLiteral("SELECT title FROM chats;"))) {
        const QString title = textOf(row.first());
        names.pdfs.insert(cleanPdfName(title.isEmpty() ? QStringLiteral("Chat") : title) + QStringLiteral(" - orvane"));
    }
    return names;
}

// The names of every other database in the folder; nothing when one cannot be read.
std::optional<SharedFileNames> namesOfOtherDatabases(const QString &ownPath)
{
    SharedFileNames names;
    const QDir folder(SQLiteManager::databaseFolder());
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("orvane_*.db")}, QDir::Files)) {
        if (file.absoluteFilePath() == QFileInfo(ownPath).absoluteFilePath())
            continue;
        try {
            const SharedFileNames other = sharedFileNamesIn(file.absoluteFilePath());
            names.media.unite(other.media);
            names.tables.unite(other.tables);
            names.pdfs.unite(other.pdfs);
        } catch (const std::exception &error) {
            qCWarning(lcFiles).noquote() << QStringLiteral("Account files: %1 cannot be read (%2)")
                                                .arg(file.fileName(), QString::fromUtf8(error.what()));
            return std::nullopt;
        }
    }
    return names;
}

void removeFolders(const QString &sharedFolder, const QSet<QString> &names, QStringList &left)
{
    for (const QString &root : existingOrvaneUserFolders(sharedFolder)) {
        for (const QString &name : names) {
            const QString path = root + QLatin1Char('/') + name;
            if (QFileInfo(path).isDir() && !QDir(path).removeRecursively())
                left.append(path);
        }
    }
}

void removeFile(const QString &path, QStringList &left)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        left.append(path);
}

// The preferences that the account's use of the app left, and what the app state took
// from them; the computer's own (theme, language, the window's place) stay. The picks and
// the switches are kept under keys without the user's id, so the next account on this
// computer would start with them.
void forgetAccountPreferences(const QString &uid)
{
    if (PlatformServices::hasPreferences()) {
        PreferencesStore &preferences = PlatformServices::preferences();
        AppPreferences::pendingEmailChange(uid).remove(preferences);
        AppPreferences::pickedModels.remove(preferences);
        AppPreferences::privacyMode.remove(preferences);
        AppPreferences::masking.remove(preferences);
    }
    TsAppState::instance().forgetAccountChoices();
}

} // namespace

QStringList removeLocalUserData(const QString &uid)
{
    QStringList left;
    if (!SQLiteManager::isValidUserId(uid))
        return left;
    const QString path =
        QDir(SQLiteManager::databaseFolder()).filePath(QStringLiteral("orvane_") + uid + QStringLiteral(".db"));
    if (SQLiteManager::hasDatabase() && SQLiteManager::database().path() == path)
        SQLiteManager::closeDatabase();

    if (QFileInfo::exists(path)) {
        try {
            SharedFileNames own = sharedFileNamesIn(path);
            if (const std::optional<SharedFileNames> others = namesOfOtherDatabases(path)) {
                own.remove(*others);
                removeFolders(kOrvaneMediaFolder, own.media, left);
                removeFolders(kOrvaneFilesFolder, own.tables, left);
                removeFolders(kOrvanePdfFolder, own.pdfs, left);
            } else {
                qCWarning(lcFiles) << "Account files: the shared Documents folders are left as they are";
            }
        } catch (const std::exception &error) {
            qCWarning(lcFiles).noquote() << QStringLiteral("Account files: the database cannot be read (%1); the "
                                                           "shared Documents folders are left as they are")
                                                .arg(QString::fromUtf8(error.what()));
        }
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        removeFile(path + QLatin1String(suffix), left);

    forgetAccountPreferences(uid);
    for (const QString &leftover : left)
        qCWarning(lcFiles).noquote() << QStringLiteral("Account files: could not remove ") + leftover;
    return left;
}
