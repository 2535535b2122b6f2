/*
 * Loads an image file into memory and paints it centred in the widget. setPath leads to refresh,
 * which decodes the file when its path or modification time differs from the last load; paintEvent
 * uses only the decoded image and never reads the disk.
 */
#include "local_image_view.h"

#include "tessel/tessel_theme.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

LocalImageView::LocalImageView(int height, QString path, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(height);
    setPath(path);
}

void LocalImageView::setPath(const QString &path)
{
    m_path = path.trimmed();
    refresh();
}

void LocalImageView::refresh()
{
    setVisible(!m_path.isEmpty());
    if (m_path.isEmpty()) {
        m_image = {};
        return;
    }
    const QFileInfo file(m_path);
    if (!file.isFile()) {
        m_image = {};
        // Forgetting the path makes a file that comes back be read again, even with its old
        // modification time.
        m_loadedPath.clear();
    } else if (m_loadedPath != m_path || m_loadedModified != file.lastModified()) {
        QImageReader reader(m_path);
        // Applies the orientation stored in the file, so photos stand upright.
        reader.setAutoTransform(true);
        m_image = reader.read(); // a failed decode leaves it null: the broken box shows
        m_loadedPath = m_path;
        m_loadedModified = file.lastModified();
    }
    update();
}

void LocalImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const TesselTheme &theme = TesselTheme::of(this);
    if (m_image.isNull()) {
        // A picture frame with a slash through it, in the secondary text colour.
        const QRectF box(width() / 2.0 - 20, height() / 2.0 - 16, 40, 32);
        painter.setPen(QPen(theme.secondaryText(), 2));
        painter.drawRoundedRect(box, 4, 4);
        painter.drawLine(box.topLeft() + QPointF(4, 4), box.bottomRight() - QPointF(4, 4));
        return;
    }
    // A 400x200 image in a 300x300 box becomes 300x150 and is centred with its top at 75. Smaller
    // images are enlarged.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect()).center());
    QPainterPath clip;
    clip.addRoundedRect(target, 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(target, m_image);
}
