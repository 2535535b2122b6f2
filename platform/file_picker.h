#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// One file the user picked, read whole into memory.
struct PickedFile
{
    QString name; // the file's own name, without folders
    QByteArray bytes;
};

// The system's file picker: lets the user choose any number of files of any type and
// gives them in the order chosen, or nothing when the user cancels or chooses none.
// A file that cannot be read fails the pick with an error.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    virtual QCoro::Task<std::optional<QList<PickedFile>>> pickFiles() = 0;
};
