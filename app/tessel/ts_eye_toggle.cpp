#include "ts_eye_toggle.h"

#include "tessel_theme.h"

namespace {

TesselIconButton::Configuration eyeLook(int iconSize, int buttonSize)
{
    TesselIconButton::Configuration look;
    look.icon = {TsGlyph::VisibilityOff, iconSize, QColor()};
    look.buttonSize = buttonSize;
    return look;
}

} // namespace

TsEyeToggle::TsEyeToggle(const QString &what, int iconSize, int buttonSize, std::function<void()> onToggle,
                         QWidget *parent)
    : TesselIconButton(
        eyeLook(iconSize, buttonSize),
        [toggle = std::move(onToggle)]() -> QCoro::Task<void> {
            if (toggle)
                toggle();
            co_return;
        },
        QString(), parent)
    , m_what(what)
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
    const QString name = (shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + m_what;
    setAccessibleName(name);
    setToolTip(name);
}

void TsEyeToggle::applyLook()
{
    Configuration look = configuration();
    look.icon.color = TesselTheme::of(this).secondaryText();
    setConfiguration(look);
}
