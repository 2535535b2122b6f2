#include "orvane_auth_flow/auth_frame/auth_back_button.h"

#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"

QWidget *makeAuthBackButton(QWidget *context, AsyncPressHandler onPressed)
{
    const TesselTheme &theme = TesselTheme::of(context);
    TesselIconButton::Configuration look;
    look.icon = TsIcon{TsGlyph::ArrowBack, 24, theme.primaryText()};
    look.borderRadius = 12;
    look.fillColor = theme.secondaryBackground();
    look.borderColor = theme.secondaryBackground();
    look.borderWidth = 1;
    look.buttonSize = 40;
    return new TesselIconButton(look, std::move(onPressed), QStringLiteral("Back"));
}
