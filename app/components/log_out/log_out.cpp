/*
 * Presets a pill badge without an icon; fill and text style are functions of the theme, so each
 * paint asks the current theme again.
 */
#include "log_out.h"

#include "tessel/tessel_theme.h"

LogOut::LogOut(LogOutModel *model, QString text, QWidget *parent)
    : PillBadge({.size = {130, 35},
                 .fill = [](const TesselTheme &theme) { return theme.alternate(); },
                 .textStyle = [](const TesselTheme &theme) { return theme.labelLarge(); },
                 .icon = std::nullopt},
                std::move(text), parent)
    , m_model(createModel<LogOutModel>(this, model))
{
}
