/*
 * Turns picked files into uploads with storage paths, and shows the progress or result message in
 * the notice bar. selectFiles suspends until the picker answers, then names the files in one pass.
 * showUploadMessage works separately, through the host found for its context.
 */
#include "upload_data.h"

#include "app_timings.h"
#include "file_picker.h"
#include "notice_bar.h"
#include "platform_services.h"
#include "tessel_theme.h"

#include <QDateTime>

QString uploadExtension(const QString &fileName)
{
    // "a.tar.gz" gives "gz", and a name ending in a dot gives an empty extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

QCoro::Task<std::optional<QList<SelectedFile>>> selectFiles(QString uid)
{
    const std::optional<QList<PickedFile>> picked = co_await PlatformServices::filePicker().pickFiles();
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    const QString prefix = QStringLiteral("users/") + uid + QStringLiteral("/uploads");
    QList<SelectedFile> files;
    files.reserve(picked->size());
    for (qsizetype index = 0; index < picked->size(); ++index) {
        const PickedFile &file = picked->at(index);
        // The clock is read in milliseconds, so files of one pick can share this number; the index
        // keeps their paths apart.
        const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
        files.append(SelectedFile{
            QStringLiteral("%1/%2_%3.%4").arg(prefix).arg(micros).arg(index).arg(uploadExtension(file.name)),
            file.bytes, file.name, !file.isRead()});
    }
    co_return files;
}

void showUploadMessage(QWidget *context, const QString &message, bool showLoading)
{
    // Without a host the message is dropped silently.
    NoticeBarHost *host = NoticeBarHost::forContext(context);
    if (!host)
        return;
    host->hideNotice();
    const TesselTheme &theme = TesselTheme::of(context);
    NoticeContent notice = NoticeContent::plain(
        context, message, showLoading ? appTimings().uploadNoticeSpinnerMs : appTimings().uploadNoticeMs);
    notice.showSpinner = showLoading;
    if (theme.isDark())
        notice.spinnerColor = theme.accent4();
    host->showNotice(notice);
}
