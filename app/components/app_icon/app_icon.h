#pragma once

#include <QPixmap>
#include <QString>

class QToolButton;
class QWidget;

// The application's icon, bundled as a resource at this path.
inline const QString kAppIconPath = QStringLiteral(":/assets/images/orvane_icon_1024.png");

// The icon scaled once to a square of this many logical pixels at this pixel ratio
// (scaling 1024 px down at each use would be slow); kept per size and ratio.
QPixmap appIconPixmap(int size, qreal devicePixelRatio);

// The address the app icon opens.
QString makerWebSite();

// The app icon, 32 x 32, as a button that opens the maker's web site in the browser.
QToolButton *createAppIconButton(QWidget *parent);
