#pragma once

#include "tessel_icon_button.h"
#include "ts_look.h"

#include <functional>

class TesselTheme;

// A back arrow: an icon button named and tipped "Back" in the language in force, whose
// look the owner gives for each theme and which follows switches of theme and language.
class TsBackButton : public TesselIconButton, public TsLook
{
    Q_OBJECT
public:
    using Look = std::function<Configuration(const TesselTheme &theme)>;

    TsBackButton(Look look, AsyncPressHandler onPressed, QWidget *parent = nullptr);

private:
    void applyLook() override;

    Look m_look;
};
