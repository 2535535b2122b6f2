/*
 * Fetches the look for the current theme and the translated name together; the constructor must do
 * this once itself, as the base starts with an empty configuration.
 */
#include "ts_back_button.h"

#include "internationalization.h"
#include "tessel_theme.h"

TsBackButton::TsBackButton(Look look, AsyncPressHandler onPressed, QWidget *parent)
    : TesselIconButton({}, std::move(onPressed), QString(), parent)
    , m_look(std::move(look))
{
    applyLook();
}

void TsBackButton::applyLook()
{
    setConfiguration(m_look(TesselTheme::of(this)));
    const QString name = TsLocalizations::of(this).getText(QStringLiteral("25uzycq3"));
    setAccessibleName(name);
    setToolTip(name);
}
