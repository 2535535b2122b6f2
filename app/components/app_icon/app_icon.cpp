#include "app_icon.h"

#include "model_routing_settings.h"
#include "tessel/tessel_util.h"

#include <QHash>
#include <QImage>
#include <QToolButton>

namespace {

constexpr int kSmallAppIconSide = 256;

} // namespace

QPixmap appIconPixmap(int size, qreal devicePixelRatio)
{
    // Images, not pixmaps: a static pixmap would outlive the application object.
    static QHash<QPair<int, qreal>, QImage> scaled;
    const QPair<int, qreal> key(size, devicePixelRatio);
    auto found = scaled.find(key);
    if (found == scaled.end()) {
        const int pixels = qRound(size * devicePixelRatio);
        const QImage source(pixels <= kSmallAppIconSide ? kSmallAppIconPath : kAppIconPath);
        found = scaled.insert(key, source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap pixmap = QPixmap::fromImage(*found);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QString makerWebSite()
{
    // The maker's address of the bundled configuration, which the host hands over at start.
    return modelRoutingSettings().appWebAddress;
}

QToolButton *createAppIconButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("appIcon"));
    const QString name = QObject::tr("orvane web site");
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(32, 32));
    button->setIcon(QIcon(appIconPixmap(32, button->devicePixelRatioF())));
    QObject::connect(button, &QToolButton::clicked, button, [] { launchURL(makerWebSite()); });
    return button;
}
