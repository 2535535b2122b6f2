/*
 * A click runs the static toggleTheme(), which reads the theme in force for the given widget and
 * stores the opposite mode.
 */
#include "components/theme_toggle/theme_toggle.h"

#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"

ThemeToggle::ThemeToggle(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("themeToggle"));
    setText(QStringLiteral("☀"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(36, 36);
    QFont big = font();
    big.setPixelSize(20);
    setFont(big);
    connect(this, &QToolButton::clicked, this, [this] { toggleTheme(this); });
    applyLook();
}

void ThemeToggle::applyLook()
{
    setToolTip(TsLocalizations::of(this).getText(QStringLiteral("pt9u916o")));
    // The button's text is only a symbol, so the tooltip's words also serve as its accessible
    // name.
    setAccessibleName(toolTip());
}

void ThemeToggle::toggleTheme(const QWidget *context)
{
    setDarkModeSetting(context, TesselTheme::of(context).isDark() ? ThemeMode::Light : ThemeMode::Dark);
}
