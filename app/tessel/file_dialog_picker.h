#pragma once

#include "file_picker.h"

// The file picker as the toolkit's file dialog, opened without a nested event loop and
// awaited. Only regular files are read: a pipe or device typed into the dialog would
// otherwise block the interface for ever.
class FileDialogPicker final : public FilePicker
{
public:
    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles() override;

    // Reads the chosen paths in order; fails on one that is not a readable regular file.
    static QList<PickedFile> readPickedFiles(const QStringList &paths);
};
