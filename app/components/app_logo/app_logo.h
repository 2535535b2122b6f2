#pragma once

#include <QIcon>

// The application's logo: the bundled image ":/assets/images/orvane_icon_1024.png" when
// the build carries it, else the mark drawn in code.
QIcon orvaneAppIcon();
