#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Writes several new files whole at the cost of one sync to disk. Each file is first
// written under a hidden temporary name in its own folder; commit() makes all of them
// durable with a single sync and only then gives each file its name. A crash or power
// cut may lose a file that was being saved, or leave a hidden temporary behind, but
// never leaves part of a file under its name. Never replaces an existing file.
class WholeFileBatch
{
public:
    WholeFileBatch() = default;
    // Removes the temporaries of files that did not get their name.
    ~WholeFileBatch();
    WholeFileBatch(const WholeFileBatch &) = delete;
    WholeFileBatch &operator=(const WholeFileBatch &) = delete;

    // Writes bytes under a temporary name next to path. Throws UserFileError.
    void add(const QString &path, const QByteArray &bytes);

    // Syncs every added file in one call (an fdatasync for one file, a sync of the file
    // system for more), then renames each into place. Returns, for each added file in
    // order, the empty text when it got its name or else why not (its name was taken in
    // the meantime). Throws UserFileError when the sync fails; nothing is named then.
    QStringList commit();

private:
    struct Pending
    {
        QString path;
        QString temporary;
    };
    void sync() const;

    QList<Pending> m_pending;
};
