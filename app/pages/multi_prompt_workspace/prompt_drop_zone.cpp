/*
 * Lays a fading overlay over a widget and takes files dropped on that widget. The overlay ignores
 * the mouse; it learns of drags through an event filter on the area and on children passed to
 * watchDropsOf. A drop ends the highlight at once and starts takeDrop as a detached task, which
 * reads the files on a file thread and then hands the readable ones to the callback. Drags without
 * local files pass through to the widget beneath.
 */
#include "pages/multi_prompt_workspace/prompt_drop_zone.h"

#include "detached_task.h"
#include "file_picker.h"
#include "file_threads.h"
#include "tessel/tessel_theme.h"
#include "tessel/upload_data.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
// One local file is enough to accept a drag. Web links in the same drag are left out later by
// readDroppedFiles, and a drag of links alone is not taken.
bool carriesFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}
} // namespace

PromptDropZone::PromptDropZone(QWidget *area, FilesDropped onFilesDropped)
    : QWidget(area)
    , m_onFilesDropped(std::move(onFilesDropped))
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("promptDropZone"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Qt sends drag events only to widgets that accept drops, so without this the filter on the
    // area would see none.
    area->setAcceptDrops(true);
    area->installEventFilter(this);
    m_fade->setDuration(120);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        // Hidden while faded out: an overlay over the whole area would otherwise take part
        // in every repaint beneath it. The area's event filter watches drags all the same.
        setVisible(m_shown > 0);
        update();
    });
    setGeometry(area->rect());
    raise();
    hide();
}

void PromptDropZone::watchDropsOf(QWidget *child)
{
    // A child that accepts drops receives the drag itself, and the area would not see it. The
    // filter runs before the child's own handlers, so files are taken here while other drags, such
    // as text, still reach the child.
    child->installEventFilter(this);
}

// Takes the list by value, since the task goes on after the caller's list is gone. Only the copied
// paths go to the file thread.
QCoro::Task<PromptDropZone::DroppedFiles> PromptDropZone::readDroppedFiles(QList<QUrl> urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    const std::function<QList<PickedFile>()> read = [paths] { return readAttachmentFiles(paths); };
    const QList<PickedFile> picked = co_await onFileThread(read);
    DroppedFiles dropped;
    for (qsizetype i = 0; i < picked.size(); ++i) {
        const PickedFile &file = picked.at(i);
        // Once set, the flag stays set, so one oversized file among several is still reported.
        dropped.tooLarge = dropped.tooLarge || file.refusal == PickedFile::Refusal::TooLarge;
        if (!file.isRead() || file.bytes.isEmpty())
            continue;
        // Results are matched to paths by index, so readAttachmentFiles must return one entry per
        // path in the same order. The name is the part after the last slash: "/home/docs/plan.pdf"
        // gives "plan.pdf".
        const QString name = paths.at(i).section(QLatin1Char('/'), -1);
        dropped.files.append(TsUploadedFile::fromBytes(name, file.bytes, name));
    }
    co_return dropped;
}

QCoro::Task<> PromptDropZone::takeDrop(QPointer<PromptDropZone> zone, QList<QUrl> urls)
{
    const DroppedFiles dropped = co_await readDroppedFiles(urls);
    // The zone may be destroyed while the files are read, so it is checked before its parent or
    // callback is used.
    if (!zone)
        co_return;
    // An oversized file does not stop the rest: with three files dropped and one too large, the
    // message appears and the other two are delivered.
    if (dropped.tooLarge)
        showUploadMessage(zone->parentWidget(), QStringLiteral("Failed to upload file"));
    if (!dropped.files.isEmpty() && zone->m_onFilesDropped)
        zone->m_onFilesDropped(dropped.files);
}

bool PromptDropZone::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // Only the area's size matters; watched children send resize events through this filter
        // too.
        if (watched == parent())
            setGeometry(parentWidget()->rect());
        break;
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (!carriesFiles(enter->mimeData()))
            break;
        enter->acceptProposedAction();
        setDragging(true);
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        if (!carriesFiles(move->mimeData()))
            break;
        // Move events are accepted as well as the enter, and returning true keeps them from the
        // watched widget, which could otherwise refuse the files.
        move->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        // Leaving a watched child for the area around it is no leave of the area.
        if (watched == parent())
            setDragging(false);
        break;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!carriesFiles(drop->mimeData()))
            break;
        drop->acceptProposedAction();
        setDragging(false);
        // The URLs are copied out here, while the event is being handled, because the mime data
        // belongs to the drag and can't be relied on once the task waits.
        launchDetached(takeDrop(QPointer<PromptDropZone>(this), drop->mimeData()->urls()),
                       QStringLiteral("drop failed:"));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Moving between watched widgets repeats the enter event, and the first check keeps that from
// restarting the fade.
void PromptDropZone::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    // Brings the overlay above siblings that were added after it.
    raise();
    m_fade->stop();
    // Starts from the present opacity, so a drag that leaves at 0.4 fades from 0.4 to 0 without a
    // jump.
    m_fade->setStartValue(m_shown);
    m_fade->setEndValue(dragging ? 1.0 : 0.0);
    m_fade->start();
}

void PromptDropZone::paintEvent(QPaintEvent *)
{
    if (m_shown <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies with the colours' own alpha: halfway through the fade, the 10 percent tint is
    // drawn at 5 percent.
    painter.setOpacity(m_shown);
    QPainterPath outline;
    // The 2 pixel pen is centred on the outline, so the 1 pixel inset keeps its outer half inside
    // the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    const QColor green = TesselTheme::of(this).primary();
    QColor tint = green;
    tint.setAlphaF(0.10f);
    painter.fillPath(outline, tint);
    painter.setPen(QPen(green, 2));
    painter.drawPath(outline);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Drop files to attach"));
}
