#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The most a picked or dropped file may hold; a larger one is refused without being read.
inline constexpr qint64 kMaxAttachmentBytes = 20 * 1024 * 1024;

// One file the user picked, read whole into memory, or refused.
struct PickedFile
{
    enum class Refusal {
        None,       // read: bytes holds the content
        Unreadable, // not a regular file, or it could not be read
        TooLarge,   // over kMaxAttachmentBytes
    };

    QString name; // the file's own name, without folders
    QByteArray bytes;
    Refusal refusal = Refusal::None;

    bool isRead() const { return refusal == Refusal::None; }
};

// Reads the files at these paths in order, each whole, or refuses it: only regular files
// (reading a pipe or device could block for ever) of at most kMaxAttachmentBytes, which is
// told from the file's size before anything is read. Meant for the file thread.
QList<PickedFile> readAttachmentFiles(const QStringList &paths);

// The system's file picker: lets the user choose any number of files of any type and
// gives them in the order chosen, or nothing when the user cancels or chooses none. A
// file that cannot be read, or is too large, is given as refused; the others are read.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    virtual QCoro::Task<std::optional<QList<PickedFile>>> pickFiles() = 0;
};
