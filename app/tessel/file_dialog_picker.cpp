#include "file_dialog_picker.h"

#include "file_threads.h"
#include "next_signal.h"
#include "tessel/ts_appearance.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

QCoro::Task<std::optional<QList<PickedFile>>> FileDialogPicker::pickFiles()
{
    // Parented to the main window, so closing it also ends the program while the dialog is open.
    QWidget *parent = TsAppearance::instance() ? TsAppearance::instance()->mainWindow() : nullptr;
    if (!parent)
        parent = QApplication::activeWindow();
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->open();
    QFileDialog *const shown = dialog.data();
    const std::optional<int> result = co_await nextSignal(shown, &QFileDialog::finished);
    if (!result) // closed with its window: nothing picked
        co_return std::nullopt;
    const QStringList paths = *result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (paths.isEmpty())
        co_return std::nullopt;
    const std::function<QList<PickedFile>()> read = [paths] { return readAttachmentFiles(paths); };
    QList<PickedFile> files = co_await onFileThread(read);
    co_return files;
}
