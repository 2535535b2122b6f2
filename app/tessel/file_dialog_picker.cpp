#include "file_dialog_picker.h"

#include "file_threads.h"
#include "tessel/ts_appearance.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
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
    const std::optional<int> result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList paths = result.value_or(QDialog::Rejected) == QDialog::Accepted ? dialog->selectedFiles()
                                                                                       : QStringList();
    dialog->deleteLater();
    if (paths.isEmpty())
        co_return std::nullopt;
    const std::function<QList<PickedFile>()> read = [paths] { return readAttachmentFiles(paths); };
    QList<PickedFile> files = co_await onFileThread(read);
    co_return files;
}
