/*
 * Builds an eye button whose picture and name follow a flag set by its owner. A tap only runs the
 * owner's callback; the glyph changes when setTextShown is called. Both setTextShown and applyLook
 * copy the current configuration, change one part and set it back, so the glyph and the colour
 * survive each other's updates.
 */
#include "ts_eye_toggle.h"

#include "internationalization.h"
#include "tessel_theme.h"

namespace {

TesselIconButton::Configuration eyeLook(int iconSize, int buttonSize)
{
    TesselIconButton::Configuration look;
    // The colour stays invalid here; applyLook fills it in before the constructor ends.
    look.icon = {TsGlyph::VisibilityOff, iconSize, QColor()};
    look.buttonSize = buttonSize;
    return look;
}

} // namespace

TsEyeToggle::TsEyeToggle(Secret secret, int iconSize, int buttonSize, std::function<void()> onToggle, QWidget *parent)
    : TesselIconButton(
        eyeLook(iconSize, buttonSize),
        [toggle = std::move(onToggle)]() -> QCoro::Task<void> {
            if (toggle)
                toggle();
            co_return;
        },
        QString(), parent)
    , m_secret(secret)
{
    setFocusPolicy(Qt::NoFocus);
    setTextShown(false);
    applyLook();
}

void TsEyeToggle::setTextShown(bool shown)
{
    m_textShown = shown;
    Configuration look = configuration();
    look.icon.glyph = shown ? TsGlyph::Visibility : TsGlyph::VisibilityOff;
    setConfiguration(look);
    showName();
}

void TsEyeToggle::showName()
{
    // Whole phrases, as each language words them: "Show password", "Hide password";
    // "Show key", "Hide key".
    static const QString keys[2][2] = {{QStringLiteral("69chv94g"), QStringLiteral("eyzm2yaq")},
                                       {QStringLiteral("oplbfghl"), QStringLiteral("bi5a36k8")}};
    // The secret picks the row and the flag the column: a hidden key reads keys[1][0], a shown
    // password keys[0][1].
    const QString name = TsLocalizations::of(this).getText(keys[m_secret == Secret::Key][m_textShown]);
    setAccessibleName(name);
    setToolTip(name);
}

void TsEyeToggle::applyLook()
{
    Configuration look = configuration();
    look.icon.color = TesselTheme::of(this).secondaryText();
    setConfiguration(look);
    showName();
}
