#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

// A picked file with its content and the storage path it will be kept under.
struct SelectedFile
{
    QString storagePath; // "users/<uid>/uploads/<microseconds>_<index>.<extension>"
    QByteArray bytes;
    QString originalFilename;
    bool refused = false; // it could not be read, or is too large: no bytes
};

// The extension of a file name: the part after its last "."; a name without "." is
// its own extension.
QString uploadExtension(const QString &fileName);

// Asks the registered file picker for files (several, any type). Gives them in the order
// picked, each with its storage path under the uploads folder of the user `uid` (those
// the picker could not read marked refused), or nothing when the picker was cancelled or
// nothing was chosen. A picker failure reaches the caller unchanged.
QCoro::Task<std::optional<QList<SelectedFile>>> selectFiles(QString uid);

// Hides the notice shown now and shows the message, led by a spinner when
// `showLoading` (accent4 in the dark palette). It stays 4 s, or a day with the spinner
// (until the caller replaces it).
void showUploadMessage(QWidget *context, const QString &message, bool showLoading = false);
