#pragma once

#include "file_picker.h"

// The file picker as the toolkit's file dialog, opened without a nested event loop and
// awaited. The chosen files are read on the file thread (readAttachmentFiles).
class FileDialogPicker final : public FilePicker
{
public:
    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles() override;
};
