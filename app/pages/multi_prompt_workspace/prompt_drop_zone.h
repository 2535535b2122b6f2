#pragma once

#include "tessel/util/uploaded_file.h"

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// A transparent overlay over the work area that lights up green with "Drop files to
// attach" while files are dragged over the area, and hands the regular files of a drop
// to `onFilesDropped`. It never takes clicks: it watches the drags of the area it covers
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

    // Reads the dropped items in order: regular local files that can be read and are not
    // empty become attachments named after their last path segment; the rest are skipped.
    static QList<TsUploadedFile> readDroppedFiles(const QList<QUrl> &urls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDragging(bool dragging);

    FilesDropped m_onFilesDropped;
    bool m_dragging = false;
    double m_shown = 0; // 0 transparent .. 1 fully lit
    QVariantAnimation *m_fade;
};
