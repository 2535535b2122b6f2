#include "whole_file_batch.h"

#include "custom_code/actions/user_folders.h"
#include "file_threads.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemError(const QString &what, const QString &path)
{
    return what + QLatin1Char(' ') + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// A temporary of its own next to path, holding bytes, synced to disk with fdatasync(2).
// Throws UserFileError.
QString writeTemporary(const QString &path, const QByteArray &bytes)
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
        if (::fdatasync(file.handle()) != 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            file.remove();
            throw UserFileError(QStringLiteral("cannot sync ") + path + QStringLiteral(": ") + why);
        }
        return temporary;
    }
    throw UserFileError(QStringLiteral("cannot write ") + path + QStringLiteral(": no free temporary name"));
}

// What writing one file gave: its synced temporary, or why there is none.
struct Written
{
    QString temporary;
    QString failure;
};

Written writeOne(const QString &path, const QByteArray &bytes)
{
    try {
        return {writeTemporary(path, bytes), QString()};
    } catch (const std::exception &error) {
        return {QString(), QString::fromUtf8(error.what())}; // the batch reports it with the file
    }
}

// The final names of the files that batches hold, on the interface thread.
QSet<QString> &heldPaths()
{
    static QSet<QString> paths;
    return paths;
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

// What write()'s jobs wrote, kept by the jobs themselves rather than handed back through
// the wait, which the end of the program's tasks may cut short: so every temporary
// written for the batch is known to it until the batch goes, and a job that ends after
// that removes its own.
struct WholeFileBatch::Outcomes
{
    QMutex mutex;
    bool batchGone = false;
    QHash<qsizetype, Written> byFile; // by the file's place in m_pending, until write() takes them

    void keep(qsizetype file, const Written &written)
    {
        const QMutexLocker lock(&mutex);
        if (!batchGone)
            byFile.insert(file, written);
        else if (!written.temporary.isEmpty())
            QFile::remove(written.temporary);
    }
};

WholeFileBatch::WholeFileBatch() : m_outcomes(std::make_shared<Outcomes>())
{
}

WholeFileBatch::~WholeFileBatch()
{
    {
        const QMutexLocker lock(&m_outcomes->mutex);
        m_outcomes->batchGone = true;
        for (const Written &written : std::as_const(m_outcomes->byFile)) {
            if (!written.temporary.isEmpty())
                QFile::remove(written.temporary);
        }
    }
    for (const Pending &file : std::as_const(m_pending)) {
        if (!file.temporary.isEmpty())
            QFile::remove(file.temporary);
    }
    release();
}

void WholeFileBatch::add(const QString &path, const QByteArray &bytes)
{
    m_pending.append({path, bytes, {}, {}, false});
    heldPaths().insert(path);
}

QCoro::Task<void> WholeFileBatch::write()
{
    // One job per file: the file system writes them back side by side.
    std::vector<QCoro::Task<void>> jobs;
    for (qsizetype index = 0; index < m_pending.size(); ++index) {
        const Pending &file = m_pending.at(index);
        if (!file.written) {
            jobs.push_back(onFileThread<void>([path = file.path, bytes = file.bytes, index, outcomes = m_outcomes] {
                outcomes->keep(index, writeOne(path, bytes));
            }));
        }
    }
    for (QCoro::Task<void> &job : jobs)
        co_await job;
    const QMutexLocker lock(&m_outcomes->mutex);
    for (auto outcome = m_outcomes->byFile.cbegin(); outcome != m_outcomes->byFile.cend(); ++outcome) {
        Pending &file = m_pending[outcome.key()];
        file.temporary = outcome->temporary;
        file.failure = outcome->failure;
        file.written = true;
    }
    m_outcomes->byFile.clear();
}

QStringList WholeFileBatch::commit()
{
    QStringList outcomes;
    for (Pending &file : m_pending) {
        if (!file.written) {
            const Written written = writeOne(file.path, file.bytes);
            file.temporary = written.temporary;
            file.failure = written.failure;
            file.written = true;
        }
        if (!file.failure.isEmpty()) {
            outcomes.append(file.failure);
        } else if (renameWithoutReplacing(file.temporary, file.path)) {
            outcomes.append(QString());
        } else {
            outcomes.append(systemError(QStringLiteral("cannot write"), file.path));
            QFile::remove(file.temporary);
        }
        file.temporary.clear();
    }
    release();
    m_pending.clear();
    return outcomes;
}

bool WholeFileBatch::isHeld(const QString &path)
{
    return heldPaths().contains(path);
}

void WholeFileBatch::release()
{
    for (const Pending &file : std::as_const(m_pending))
        heldPaths().remove(file.path);
}
