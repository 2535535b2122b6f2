#pragma once

#include <QIcon>

// The app's own mark, drawn so it needs no image file.
QIcon orvaneAppIcon();
