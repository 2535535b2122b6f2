#pragma once

#include "tessel/tessel_theme.h"
#include "tessel/util/resource_font.h"

#include <QApplication>

// The toolkit as the application binds it at start-up: the Fusion style, the bundled
// fonts, Epilogue as the default font. Without it a benchmark lays text out in the
// system's fallback fonts, which shape and measure differently (and cost differently).
inline void bindToolkitAsTheApp()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    registerBundledFonts();
    TsTextStyle body = TesselTheme::epilogue(400);
    body.font.setPixelSize(14);
    QApplication::setFont(body.font);
}
