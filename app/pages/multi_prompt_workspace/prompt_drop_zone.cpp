#include "pages/multi_prompt_workspace/prompt_drop_zone.h"

#include "tessel/tessel_theme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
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
    child->installEventFilter(this);
}

QList<TsUploadedFile> PromptDropZone::readDroppedFiles(const QList<QUrl> &urls)
{
    QList<TsUploadedFile> files;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Only regular files: reading a FIFO or a device would block for ever.
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError || bytes.isEmpty())
            continue;
        const QString name = path.section(QLatin1Char('/'), -1);
        files.append(TsUploadedFile::fromBytes(name, bytes, name));
    }
    return files;
}

bool PromptDropZone::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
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
        const QList<TsUploadedFile> files = readDroppedFiles(drop->mimeData()->urls());
        if (!files.isEmpty() && m_onFilesDropped)
            m_onFilesDropped(files);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PromptDropZone::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    raise();
    m_fade->stop();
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
    painter.setOpacity(m_shown);
    QPainterPath outline;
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
    painter.drawText(rect(), Qt::AlignCenter, tr("Drop files to attach"));
}
