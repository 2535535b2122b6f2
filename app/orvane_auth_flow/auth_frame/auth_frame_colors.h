#pragma once

#include "tessel/tessel_theme.h"

#include <QColor>

// The fixed colours of the sign-in pages, the same in light and dark.
inline QColor authButtonBlue()
{
    return TesselTheme::brandBlue();
}
inline QColor authFieldFocusColor()
{
    return TesselTheme::light().primary();
}
