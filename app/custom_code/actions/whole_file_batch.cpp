#include "whole_file_batch.h"

#include "custom_code/actions/user_folders.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const QString &what, const QString &path)
{
    return what + QLatin1Char(' ') + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Runs one sync call on an open descriptor of path: fdatasync(2) of that file, or with
// wholeFileSystem syncfs(2) of the file system that holds it.
void syncThrough(const QString &path, bool wholeFileSystem)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw UserFileError(systemError(QStringLiteral("cannot open"), path));
    const int rc = wholeFileSystem ? ::syncfs(fd) : ::fdatasync(fd);
    const int syncError = errno;
    ::close(fd);
    errno = syncError;
    if (rc != 0)
        throw UserFileError(systemError(QStringLiteral("cannot sync"), path));
}

// Renames from to to unless to exists. QFile::rename would, when the rename fails,
// copy the bytes over the target instead.
bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on an existing name too.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

} // namespace

WholeFileBatch::~WholeFileBatch()
{
    for (const Pending &file : std::as_const(m_pending))
        QFile::remove(file.temporary);
}

void WholeFileBatch::add(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    // Hidden, and unlike any name the application gives a file, so it never takes a
    // name that a later file would want.
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = stem + QString::number(QRandomGenerator::global()->generate64(), 36)
            + QStringLiteral(".part");
        QFile file(temporary);
        // NewOnly: O_EXCL, with the usual mode (0666 less the umask), as a plain save gives.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(temporary))
                continue;
            throw UserFileError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString why = file.errorString();
            file.remove();
            throw UserFileError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + why);
        }
        m_pending.append({path, temporary});
        return;
    }
    throw UserFileError(QStringLiteral("cannot write ") + path + QStringLiteral(": no free temporary name"));
}

void WholeFileBatch::sync() const
{
    if (m_pending.size() == 1) {
        syncThrough(m_pending.first().temporary, false);
        return;
    }
    // syncfs writes back every file of the file system in one pass; a file per call
    // would cost a journal commit each. Folders on other file systems get their own.
    QList<dev_t> synced;
    for (const Pending &file : m_pending) {
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(file.temporary).constData(), &info) != 0)
            throw UserFileError(systemError(QStringLiteral("cannot read"), file.temporary));
        if (synced.contains(info.st_dev))
            continue;
        syncThrough(file.temporary, true);
        synced.append(info.st_dev);
    }
}

QStringList WholeFileBatch::commit()
{
    QStringList outcomes;
    if (m_pending.isEmpty())
        return outcomes;
    sync();
    const QList<Pending> pending = std::exchange(m_pending, {});
    for (const Pending &file : pending) {
        if (renameWithoutReplacing(file.temporary, file.path)) {
            outcomes.append(QString());
        } else {
            outcomes.append(systemError(QStringLiteral("cannot write"), file.path));
            QFile::remove(file.temporary);
        }
    }
    return outcomes;
}
