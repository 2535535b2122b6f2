#pragma once

#include <QPixmap>
#include <QString>

class QToolButton;
class QWidget;

// The application's icon, bundled as a resource at this path, and the same drawing at
// 256 px for the small places (decoding 1024 px for a 40 px logo takes 4 MB and more).
inline const QString kAppIconPath = QStringLiteral(":/assets/images/orvane_icon_1024.png");
inline const QString kSmallAppIconPath = QStringLiteral(":/assets/images/orvane_icon_256.png");

// The icon scaled once to a square of this many logical pixels at this pixel ratio
// (scaling it down at each use would be slow), from the smallest bundled size that is
// at least as large; kept per size and ratio.
QPixmap appIconPixmap(int size, qreal devicePixelRatio);

// The address the app icon opens.
QString makerWebSite();

// The app icon, 32 x 32, as a button that opens the maker's web site in the browser.
QToolButton *createAppIconButton(QWidget *parent);
