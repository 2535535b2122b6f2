/*
 * Builds the application's QIcon from the bundled image, or from a mark painted in code when that
 * image is absent or unreadable.
 */
#include "app_logo.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

const QString kLogoResource = QStringLiteral(":/assets/images/orvane_icon_1024.png");

QPixmap drawnMark()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 64, 64);
    ground.setColorAt(0, QColor(0x47, 0x91, 0xEC));
    ground.setColorAt(1, QColor(0x1F, 0xA3, 0x8C));
    painter.setBrush(ground);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 64, 64), 14, 14);
    // The pen is centred on the 34-wide circle, so the white ring measures 41 across outside and
    // 27 inside.
    painter.setPen(QPen(Qt::white, 7));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(15, 15, 34, 34));
    return pixmap;
}

} // namespace

QIcon orvaneAppIcon()
{
    if (QFile::exists(kLogoResource)) {
        const QPixmap image(kLogoResource);
        // A resource may exist and still fail to decode; the drawn mark then takes over.
        if (!image.isNull())
            return QIcon(image);
    }
    return QIcon(drawnMark());
}
