/*
 * Supplies the app icon as a pixmap scaled for a logical size and pixel ratio, and as a tool
 * button that opens the maker's web address. The button takes its image from the pixmap function,
 * which scales on the first request for a size and ratio and serves later ones from a static
 * table. The address is read from the routing settings at each click, not when the button is made.
 */
#include "app_icon.h"

#include "model_routing_settings.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_look.h"

#include <QHash>
#include <QImage>
#include <QToolButton>

namespace {

constexpr int kSmallAppIconSide = 256;

class AppIconButton : public QToolButton, public TsLook
{
public:
    explicit AppIconButton(QWidget *parent) : QToolButton(parent) { applyLook(); }

private:
    void applyLook() override
    {
        const QString name = TsLocalizations::of(this).getText(QStringLiteral("qp5j04d4"));
        setAccessibleName(name);
        setToolTip(name);
    }
};

} // namespace

QPixmap appIconPixmap(int size, qreal devicePixelRatio)
{
    // Images, not pixmaps: a static pixmap would outlive the application object.
    static QHash<QPair<int, qreal>, QImage> scaled;
    const QPair<int, qreal> key(size, devicePixelRatio);
    auto found = scaled.find(key);
    if (found == scaled.end()) {
        // Logical to device pixels: 32 at ratio 1.5 gives 48 and uses the 256 px source, while 256
        // at ratio 2 gives 512 and needs the 1024 px one.
        const int pixels = qRound(size * devicePixelRatio);
        const QImage source(pixels <= kSmallAppIconSide ? kSmallAppIconPath : kAppIconPath);
        found = scaled.insert(key, source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap pixmap = QPixmap::fromImage(*found);
    // Without the ratio, a size of 32 at ratio 2 would count as 64 logical pixels.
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
    auto *button = new AppIconButton(parent);
    button->setObjectName(QStringLiteral("appIcon"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(32, 32));
    button->setIcon(QIcon(appIconPixmap(32, button->devicePixelRatioF())));
    QObject::connect(button, &QToolButton::clicked, button, [] { launchURL(makerWebSite()); });
    return button;
}
