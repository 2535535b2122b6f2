#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool makePrivateFolder(const QString &path)
{
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // Each missing folder is created owner-only at once, so there is never a moment in
    // which another user could open it.
    qsizetype from = 1;
    while (from <= target.size()) {
        qsizetype slash = target.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            slash = target.size();
        const QString prefix = target.left(slash);
        if (!QFileInfo(prefix).isDir())
            QDir().mkdir(prefix, kOwnerOnlyFolder);
        from = slash + 1;
    }
    return QFileInfo(target).isDir() && QFile::setPermissions(target, kOwnerOnlyFolder);
}
