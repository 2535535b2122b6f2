#include "file_dialog_picker.h"

#include "next_signal.h"
#include "tessel/ts_appearance.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <stdexcept>

QList<PickedFile> FileDialogPicker::readPickedFiles(const QStringList &paths)
{
    QList<PickedFile> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isFile()) // false for folders, pipes, sockets and devices
            throw std::runtime_error(QStringLiteral("%1 is not a regular file").arg(info.fileName()).toStdString());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("%1 could not be read: %2").arg(info.fileName(), file.errorString()).toStdString());
        files.append(PickedFile{info.fileName(), file.readAll()});
    }
    return files;
}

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
    co_return readPickedFiles(paths);
}
