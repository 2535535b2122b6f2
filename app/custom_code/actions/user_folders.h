#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

// A failure to make a folder or write a file for the user; what() is the text that
// callers write to the console.
class UserFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit UserFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The folders of the user's Documents folder that the application writes into.
inline const QString kOrvaneFilesFolder = QStringLiteral("ORVANE files");
inline const QString kOrvaneMediaFolder = QStringLiteral("ORVANE Media");
inline const QString kOrvanePdfFolder = QStringLiteral("ORVANE Prompt PDFs");

// One file to copy into the media folder: its name as the user's system gave it and
// its whole content.
struct MediaAttachment
{
    QString name;
    QByteArray bytes;
};

// The named folder under documentsDir, created when missing. When documentsDir lies in
// a sandbox container (".../Library/Containers/..."), the folder goes into the user's
// real Documents folder and only falls back to the container's when that cannot be
// written. Throws UserFileError.
QString orvaneUserFolderIn(const QString &documentsDir, const QString &folderName);

// orvaneUserFolderIn over the documents folder that the platform reports.
QString orvaneUserFolderNow(const QString &folderName);
// Every existing folder of that name that orvaneUserFolderNow may have given: for a
// sandbox container the real Documents folder's and the container's. Creates nothing.
QStringList existingOrvaneUserFolders(const QString &folderName);
QCoro::Task<QString> orvaneUserFolder(QString folderName);

// Copies the attachments into "ORVANE Media"/<chat id>/<category>/ under names that no
// file has yet, and returns the copies' paths joined by "\n" (the empty text when
// none was written). Never throws: a failed attachment is logged and left out.
QString saveFilesToOrvaneMediaNow(const QList<MediaAttachment> &attachments, qint64 chatId);
QCoro::Task<QString> saveFilesToOrvaneMedia(QList<MediaAttachment> attachments, qint64 chatId);

// Creates path with its missing parents. Throws UserFileError.
void makeFolder(const QString &path);

// Writes bytes to path as one whole file (a reader never sees half a file), flushed to
// disk; an existing file is replaced. Throws UserFileError.
void writeWholeFile(const QString &path, const QByteArray &bytes);

// stem + extension, or else stem + " (n)" + extension for the smallest n >= 2 that
// taken() refuses. With number, the search starts at *number (1 is the plain name) and
// *number receives the number chosen, so a caller naming many files alike resumes where
// it stopped instead of testing every taken name again.
QString firstFreeName(const QString &stem, const QString &extension,
                      const std::function<bool(const QString &)> &taken, int *number = nullptr);
