/*
 * Builds the arrow button by giving TsBackButton a function from theme to look, so its colours
 * come from whichever theme is passed in. The button is made without a parent, leaving its
 * placement to the caller.
 */
#include "orvane_auth_flow/auth_frame/auth_back_button.h"

#include "tessel/tessel_theme.h"
#include "tessel/ts_back_button.h"

QWidget *makeAuthBackButton(QWidget *context, AsyncPressHandler onPressed)
{
    Q_UNUSED(context);
    const TsBackButton::Look look = [](const TesselTheme &theme) {
        TesselIconButton::Configuration look;
        look.icon = TsIcon{TsGlyph::ArrowBack, 24, theme.primaryText()};
        look.borderRadius = 12;
        look.fillColor = theme.secondaryBackground();
        look.borderColor = theme.secondaryBackground();
        look.borderWidth = 1;
        look.buttonSize = 40;
        return look;
    };
    return new TsBackButton(look, std::move(onPressed));
}
