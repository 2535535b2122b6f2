/*
 * Turns paths into one result each, in the same order, so a refused file still has its entry. A
 * result starts as Unreadable, and every return before the bytes are stored leaves them empty.
 */
#include "file_picker.h"

#include <QFile>
#include <QFileInfo>

namespace {

PickedFile readAttachmentFile(const QString &path)
{
    const QFileInfo info(path);
    PickedFile file{info.fileName(), {}, PickedFile::Refusal::Unreadable};
    if (!info.isFile()) // false for folders, pipes, sockets and devices
        return file;
    if (info.size() > kMaxAttachmentBytes) {
        file.refusal = PickedFile::Refusal::TooLarge;
        return file;
    }
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly))
        return file;
    QByteArray bytes = reader.read(info.size());
    // One byte past the limit is enough to prove the file too large: after 5 bytes, at most
    // 20971516 more are read, 20971521 in all.
    if (!reader.atEnd()) // it grew since its size was read: the rest, bounded
        bytes += reader.read(kMaxAttachmentBytes + 1 - bytes.size());
    if (reader.error() != QFileDevice::NoError)
        return file;
    if (bytes.size() > kMaxAttachmentBytes) {
        file.refusal = PickedFile::Refusal::TooLarge;
        return file;
    }
    file.bytes = std::move(bytes);
    file.refusal = PickedFile::Refusal::None;
    return file;
}

} // namespace

QList<PickedFile> readAttachmentFiles(const QStringList &paths)
{
    QList<PickedFile> files;
    files.reserve(paths.size());
    for (const QString &path : paths)
        files.append(readAttachmentFile(path));
    return files;
}
