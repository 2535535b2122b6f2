#include "ts_appearance.h"

#include "app_timings.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_look.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace {

TsAppearance *g_appearance = nullptr;

// The toolkit's own light and dark looks for stock controls (message boxes, menus,
// scroll bars); the screens themselves take their colours from TesselTheme.
QPalette toolkitPalette(bool dark)
{
    if (!dark)
        return QApplication::style()->standardPalette();
    QPalette palette;
    const QColor window(0x30, 0x30, 0x30);
    const QColor base(0x42, 0x42, 0x42);
    const QColor text(0xFF, 0xFF, 0xFF);
    const QColor dimText(0xB3, 0xB3, 0xB3);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xFF, 0x52, 0x52));
    palette.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5A));
    palette.setColor(QPalette::Midlight, QColor(0x4E, 0x4E, 0x4E));
    palette.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x38));
    palette.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Highlight, QColor(0x64, 0xB5, 0xF6));
    palette.setColor(QPalette::HighlightedText, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Link, QColor(0x90, 0xCA, 0xF9));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

} // namespace

TsAppearance::TsAppearance()
{
    Q_ASSERT_X(!g_appearance, "TsAppearance", "one appearance per process");
    g_appearance = this;
    TesselTheme::systemIsDark(); // notes the system's look before it is replaced
    m_locale = TsLocalizations::getStoredLocale();
    m_themeMode = TesselTheme::themeMode();
    applyLanguage();
    applyTheme();
}

TsAppearance::~TsAppearance()
{
    g_appearance = nullptr;
}

TsAppearance *TsAppearance::instance()
{
    return g_appearance;
}

void TsAppearance::setLocale(const QString &language)
{
    m_locale = createLocale(language);
    applyLanguage();
    TsLook::appearanceSwitched();
    emit localeChanged();
    TsLocalizations::storeLocale(language);
}

void TsAppearance::setThemeMode(ThemeMode mode)
{
    fadeFromCurrentLook();
    m_themeMode = mode;
    applyTheme();
    TsLook::appearanceSwitched();
    emit themeModeChanged();
    TesselTheme::saveThemeMode(mode);
}

QWidget *TsAppearance::mainWindow() const
{
    return m_mainWindow;
}

void TsAppearance::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
}

void TsAppearance::applyLanguage()
{
    m_resolvedLocale = TsLocalizations::resolve(m_locale);
    applyLanguageToApplication(m_resolvedLocale);
}

void TsAppearance::applyTheme()
{
    m_dark = m_themeMode == ThemeMode::Dark || (m_themeMode == ThemeMode::System && TesselTheme::systemIsDark());
    QApplication::setPalette(toolkitPalette(m_dark));
    // A widget with a style sheet of its own keeps the palette it was polished in: it is
    // polished again in the new one (its look, applied next, sets its own colours again).
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
    }
}

// Lays a picture of the window as it looks now over it and fades that out, so the change
// of palette blends in over the theme-change time.
void TsAppearance::fadeFromCurrentLook()
{
    const int durationMs = appTimings().themeChangeMs;
    QWidget *window = m_mainWindow;
    if (durationMs <= 0 || !window || !window->isVisible())
        return;
    fadeOutPictureOf(window, durationMs)->setObjectName(QStringLiteral("themeChangeCover"));
}
