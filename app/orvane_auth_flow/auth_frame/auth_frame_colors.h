#pragma once

#include <QColor>

// The fixed colours of the sign-in pages, the same in light and dark.
inline QColor authButtonBlue() { return QColor::fromRgba(0xFF4791EC); }
inline QColor authFieldFocusColor() { return QColor::fromRgba(0xFF1FA31C); }
