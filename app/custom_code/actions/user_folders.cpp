/*
 * Finds or makes the application's folders under Documents and copies attachments into them. Every
 * folder request goes through orvaneUserFolderIn, which tries the real Documents folder before the
 * sandbox container's. The media save asks for its folder once, then takes the attachments one by
 * one: clean the name, pick the category folder, find a free name, write. The helpers throw
 * UserFileError, and saveFilesToOrvaneMediaNow turns that into log lines and a shorter result. The
 * two coroutines wrap the plain functions and never suspend.
 */
#include "user_folders.h"

#include "log_categories.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

void makeFolder(const QString &path)
{
    // mkpath also succeeds when the folder is already there, so callers ask for it before each use
    // without checking first.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw UserFileError(QStringLiteral("cannot create folder ") + path);
}

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    // The bytes go to a temporary file until commit() renames it. A throw before that destroys the
    // QSaveFile, which drops the temporary and leaves an existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserFileError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw UserFileError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
}

QString firstFreeName(const QString &stem, const QString &extension,
                      const std::function<bool(const QString &)> &taken, int *number)
{
    const auto nameOf = [&](int n) {
        return n <= 1 ? stem + extension
                      : stem + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")") + extension;
    };
    // A start below 1 counts as 1. With "a.png" and "a (2).png" taken, a start of 1 gives "a
    // (3).png" and stores 3; the next call then tests "a (3).png" first.
    int n = number ? std::max(*number, 1) : 1;
    QString name = nameOf(n);
    while (taken(name))
        name = nameOf(++n);
    if (number)
        *number = n;
    return name;
}

namespace {

// The real Documents folder of a documents folder inside a sandbox container
// (".../Library/Containers/..."); empty for any other folder.
QString realDocumentsOf(const QString &documentsDir)
{
    // "/Users/me/Library/Containers/x/Data/Documents" matches at 9, so the first 9 characters give
    // "/Users/me/Documents". A match at 0 has no home folder before it and counts as none.
    const int container = documentsDir.indexOf(QStringLiteral("/Library/Containers/"));
    return container > 0 ? documentsDir.left(container) + QStringLiteral("/Documents") : QString();
}

QString documentsNow()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

QString orvaneUserFolderIn(const QString &documentsDir, const QString &folderName)
{
    // Without this check the folder would be made at the root of the file system, as "/" +
    // folderName.
    if (documentsDir.isEmpty())
        throw UserFileError(QStringLiteral("no documents folder"));
    const QString realDocuments = realDocumentsOf(documentsDir);
    if (!realDocuments.isEmpty()) {
        const QString real = realDocuments + QStringLiteral("/") + folderName;
        // An existing folder passes makeFolder even when it is read-only, hence the separate test.
        // Its throw lands in the catch below, so both failures lead to the container's folder.
        try {
            makeFolder(real);
            if (!QFileInfo(real).isWritable())
                throw UserFileError(QStringLiteral("folder not writable: ") + real);
            return real;
        } catch (const UserFileError &error) {
            qCInfo(lcFiles).noquote() << QStringLiteral("orvaneUserFolder: real Documents not writable (") + error.message()
                                         + QStringLiteral("), using container");
        }
    }
    const QString fallback = documentsDir + QStringLiteral("/") + folderName;
    // Outside the try: there is no further place to go, so this failure reaches the caller.
    makeFolder(fallback);
    return fallback;
}

QString orvaneUserFolderNow(const QString &folderName)
{
    return orvaneUserFolderIn(documentsNow(), folderName);
}

QStringList existingOrvaneUserFolders(const QString &folderName)
{
    const QString documentsDir = documentsNow();
    QStringList folders;
    if (documentsDir.isEmpty())
        return folders;
    // The real folder comes first in the result. Outside a container its path is empty, and the
    // test on documents keeps "/" + folderName from being looked up at the root.
    for (const QString &documents : {realDocumentsOf(documentsDir), documentsDir}) {
        const QString folder = documents + QStringLiteral("/") + folderName;
        if (!documents.isEmpty() && QFileInfo(folder).isDir())
            folders.append(folder);
    }
    return folders;
}

QCoro::Task<QString> orvaneUserFolder(QString folderName)
{
    co_return orvaneUserFolderNow(folderName);
}

namespace {

bool isControlCharacter(QChar c)
{
    // Covers the ASCII controls and DEL only; a space (0x20) and codes from 0x80 up stay.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The last segment of a name that may hold folders, without control characters: the saved
// paths are kept as one line-feed-separated list, and a NUL would cut the name short at the
// file system. A name that leaves nothing usable (empty, "." or "..") gets a fresh
// "attachment_<ms>" name so it stays in its folder.
QString attachmentBaseName(const QString &name)
{
    QString base = name;
    base.removeIf(isControlCharacter);
    base = base.trimmed();
    // Trailing slashes go before the last segment is cut: "a/b/" gives "b", where it would
    // otherwise give an empty name. Without a slash, lastIndexOf gives -1 and mid(0) keeps the
    // whole name.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("attachment_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    return base;
}

// Expects the extension in lower case without its dot; an unknown or empty one falls through to
// the documents folder.
QString mediaCategory(const QString &kind)
{
    static const QStringList audio{"mp3", "wav", "m4a", "flac"};
    static const QStringList video{"mp4", "mov", "avi", "webm", "mpeg", "mpg"};
    static const QStringList images{"jpg", "jpeg", "png", "gif", "webp"};
    if (audio.contains(kind))
        return QStringLiteral("orvane_audio");
    if (video.contains(kind))
        return QStringLiteral("orvane_video");
    if (images.contains(kind))
        return QStringLiteral("orvane_images");
    return QStringLiteral("orvane_documents");
}

QString copyAttachment(const QString &media, const MediaAttachment &attachment, qint64 chatId)
{
    const QString base = attachmentBaseName(attachment.name);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the first character starts an extension: "a.tar.gz" splits into "a.tar" and
    // ".gz", while ".env" is all stem. The copy of "Photo.JPG" keeps its capitals; just the
    // category lookup uses "jpg".
    const QString extension = dot > 0 ? base.mid(dot) : QString();
    const QString stem = base.left(base.size() - extension.size());
    const QString folder = media + QStringLiteral("/") + QString::number(chatId) + QStringLiteral("/")
                           + mediaCategory(extension.mid(1).toLower());
    makeFolder(folder);
    // Each copy is on disk before the next is named, so two attachments called "a.txt" in one call
    // become "a.txt" and "a (2).txt".
    const QString target = folder + QStringLiteral("/") + firstFreeName(stem, extension, [&](const QString &name) {
                               return QFileInfo::exists(folder + QStringLiteral("/") + name);
                           });
    writeWholeFile(target, attachment.bytes);
    return target;
}

} // namespace

QString saveFilesToOrvaneMediaNow(const QList<MediaAttachment> &attachments, qint64 chatId)
{
    QString media;
    try {
        media = orvaneUserFolderNow(kOrvaneMediaFolder);
    } catch (const std::exception &error) {
        qCInfo(lcFiles).noquote() << QStringLiteral("saveFilesToOrvaneMedia: no media folder: ") + QString::fromUtf8(error.what());
        return QString();
    }
    // Holds only the copies that were written, so a path's place in the result need not match its
    // attachment's place in the input.
    QStringList paths;
    for (const MediaAttachment &attachment : attachments) {
        // An attachment without content is passed over without a log line.
        if (attachment.bytes.isEmpty())
            continue;
        try {
            paths.append(copyAttachment(media, attachment, chatId));
        } catch (const std::exception &error) {
            qCInfo(lcFiles).noquote() << QStringLiteral("saveFilesToOrvaneMedia: skipped ") + attachment.name + QStringLiteral(": ")
                                         + QString::fromUtf8(error.what());
        }
    }
    return paths.join(QLatin1Char('\n'));
}

QCoro::Task<QString> saveFilesToOrvaneMedia(QList<MediaAttachment> attachments, qint64 chatId)
{
    co_return saveFilesToOrvaneMediaNow(attachments, chatId);
}
