#pragma once

#include "tessel/util/uploaded_file.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// A transparent overlay over the work area that lights up green with "Drop files to
// attach" while files are dragged over the area, and hands the regular files of a drop
// to `onFilesDropped` once they are read (a file over kMaxAttachmentBytes is refused with
// the upload-failure notice). It never takes clicks: it watches the drags of the area it covers
// (and of the widgets inside it that accept drops themselves, such as the prompt field).
class PromptDropZone : public QWidget
{
    Q_OBJECT
public:
    using FilesDropped = std::function<void(QList<TsUploadedFile>)>;
    PromptDropZone(QWidget *area, FilesDropped onFilesDropped);

    bool isDragging() const { return m_dragging; }
    // Routes the file drags of `child` (a widget that takes drops itself) to the zone.
    void watchDropsOf(QWidget *child);

    struct DroppedFiles
    {
        QList<TsUploadedFile> files;
        bool tooLarge = false; // a file was refused for its size
    };
    // Reads the dropped items in order on the file thread: regular local files that can be
    // read and are not empty become attachments named after their last path segment; the
    // rest are skipped.
    static QCoro::Task<DroppedFiles> readDroppedFiles(QList<QUrl> urls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDragging(bool dragging);
    // Reads a drop and hands its files over; a file too large to attach is told.
    static QCoro::Task<> takeDrop(QPointer<PromptDropZone> zone, QList<QUrl> urls);

    FilesDropped m_onFilesDropped;
    bool m_dragging = false;
    double m_shown = 0; // 0 transparent .. 1 fully lit
    QVariantAnimation *m_fade;
};
