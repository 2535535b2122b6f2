#include "orvane_auth_flow/auth_frame/auth_back_button.h"

#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_look.h"

namespace {

class AuthBackButton : public TesselIconButton, public TsLook
{
public:
    explicit AuthBackButton(AsyncPressHandler onPressed)
        : TesselIconButton({}, std::move(onPressed), QStringLiteral("Back"))
    {
        applyLook();
    }

private:
    void applyLook() override
    {
        const TesselTheme &theme = TesselTheme::of(this);
        Configuration look;
        look.icon = TsIcon{TsGlyph::ArrowBack, 24, theme.primaryText()};
        look.borderRadius = 12;
        look.fillColor = theme.secondaryBackground();
        look.borderColor = theme.secondaryBackground();
        look.borderWidth = 1;
        look.buttonSize = 40;
        setConfiguration(look);
    }
};

} // namespace

QWidget *makeAuthBackButton(QWidget *context, AsyncPressHandler onPressed)
{
    Q_UNUSED(context);
    return new AuthBackButton(std::move(onPressed));
}
