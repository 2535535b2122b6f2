#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

// Writes several new files whole, each synced to disk by itself, on a file thread when
// the caller awaits write(). Each file is first written under a hidden temporary name in
// its own folder and synced; only then does commit() give it its name. A crash or power
// cut may lose a file that was being saved, or leave a hidden temporary behind, but never
// leaves part of a file under its name. Never replaces an existing file. Used on the
// interface thread; only write()'s job runs elsewhere.
class WholeFileBatch
{
public:
    WholeFileBatch();
    // Removes the temporaries of files that did not get their name, also of those that
    // write() has not taken yet (the end of the program's tasks cut its wait short); a
    // file still being written then goes once written.
    ~WholeFileBatch();
    WholeFileBatch(const WholeFileBatch &) = delete;
    WholeFileBatch &operator=(const WholeFileBatch &) = delete;

    // Takes a file to be written at path; nothing is written yet, but the name counts as
    // held (isHeld) until the commit or the end of the batch.
    void add(const QString &path, const QByteArray &bytes);

    // Writes each added file under a temporary name next to its path and syncs it to disk
    // (fdatasync, one file at a time, never the whole file system), on a file thread. A
    // file that cannot be written is left out; commit() says why. The batch must outlive
    // the wait.
    QCoro::Task<void> write();

    // Writes here the files that write() has not written, then renames each written file
    // into place. Returns, for each added file in order, the empty text when it got its
    // name or else why not (it could not be written, or its name was taken meanwhile).
    QStringList commit();

    // Whether a batch not yet committed or ended holds path for one of its files: a name
    // that a save choosing free names must treat as taken.
    static bool isHeld(const QString &path);

private:
    struct Pending
    {
        QString path;
        QByteArray bytes;
        QString temporary; // once written and synced
        QString failure;   // why it could not be
        bool written = false;
    };
    struct Outcomes;
    void release();

    QList<Pending> m_pending;
    std::shared_ptr<Outcomes> m_outcomes; // shared with write()'s jobs
};
