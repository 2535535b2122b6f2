/*
 * Chooses between two fixed palettes and builds the text styles from them. TesselTheme::of asks
 * the TsAppearance when there is one, else the saved mode, and a saved mode of System is settled
 * by comparing the platform's own colours. initialize() has to run before the appearance replaces
 * the application palette, since it captures those colours; it also opens the way to the
 * preferences. Text styles start from epilogue(), get their size, weight and colour through
 * ThemeTypography and can be varied with TextStyleHelper::override.
 */
#include "tessel_theme.h"

#include "app_preferences.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "tessel/ts_appearance.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// Text that Epilogue has no glyphs for (Arabic) is drawn in Noto Naskh Arabic.
const QString kArabicFallbackFamily = QStringLiteral("Noto Naskh Arabic");

// While false, themeMode gives System and saveThemeMode returns false without touching the store.
bool g_themeInitialized = false;

PreferencesStore *themePreferences()
{
    return g_themeInitialized && PlatformServices::hasPreferences() ? &PlatformServices::preferences()
                                                                     : nullptr;
}

// The application palette before the appearance replaces it: the platform's own colours.
const QPalette &systemPalette()
{
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}

TsTextStyle makeStyle(int pixelSize, int weight, double lineHeight, const QColor &color)
{
    TsTextStyle style = TesselTheme::epilogue(weight);
    style.font.setPixelSize(pixelSize);
    style.color = color;
    style.lineHeight = lineHeight;
    return style;
}

// Replaces only the first family and keeps the fallbacks: {"A", "Noto Naskh Arabic"} given "B"
// becomes {"B", "Noto Naskh Arabic"}.
void setFamily(QFont &font, const QString &family)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families = {family};
    else
        families.first() = family;
    font.setFamilies(families);
}

} // namespace

void TsTextStyle::applyTo(QWidget *widget) const
{
    widget->setFont(font);
    QPalette palette = widget->palette();
    // These roles colour labels, text fields and buttons. The line height is not carried over, as
    // QFont has no setting for it.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

// A whole font in args gives the families, but size, weight, slant and colour still come from the
// other args or else from base. With a base of 14 and weight 400, an args.font of 22 and weight
// 600 alone yields its family at 14 and 400. Without args.font the base is kept and only the given
// fields change.
TsTextStyle TextStyleHelper::override(const TsTextStyle &base, const TextStyleOverride &args)
{
    TsTextStyle result;
    if (args.font) {
        result = *args.font;
        result.color = args.color.value_or(base.color);
        result.font.setPixelSize(qRound(args.fontSize.value_or(base.fontSize())));
        result.font.setWeight(static_cast<QFont::Weight>(args.fontWeight.value_or(base.fontWeight())));
        result.font.setStyle(args.fontStyle.value_or(base.fontStyle()));
        // Unlike the size, a missing line height falls back to args.font, not to base.
        result.lineHeight = args.lineHeight ? args.lineHeight : args.font->lineHeight;
    } else {
        result = base;
        if (args.fontFamily)
            setFamily(result.font, *args.fontFamily);
        if (args.color)
            result.color = *args.color;
        if (args.fontSize)
            result.font.setPixelSize(qRound(*args.fontSize));
        if (args.fontWeight)
            result.font.setWeight(static_cast<QFont::Weight>(*args.fontWeight));
        if (args.fontStyle)
            result.font.setStyle(*args.fontStyle);
        if (args.lineHeight)
            result.lineHeight = args.lineHeight;
    }
    // Applies to both branches, so spacing from base or args.font is dropped.
    result.font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return result;
}

void TesselTheme::initialize()
{
    // The result is unused: the call makes systemPalette take its copy now.
    systemPalette();
    g_themeInitialized = true;
}

ThemeMode TesselTheme::themeMode()
{
    const PreferencesStore *prefs = themePreferences();
    const std::optional<bool> dark = prefs ? AppPreferences::themeMode.read(*prefs) : std::nullopt;
    // Nothing stored means System; a stored true is Dark and false is Light.
    if (!dark)
        return ThemeMode::System;
    return *dark ? ThemeMode::Dark : ThemeMode::Light;
}

bool TesselTheme::saveThemeMode(ThemeMode mode)
{
    PreferencesStore *prefs = themePreferences();
    if (!prefs)
        return false;
    // System has no stored value of its own, so the entry is removed.
    if (mode == ThemeMode::System)
        return AppPreferences::themeMode.remove(*prefs);
    return AppPreferences::themeMode.write(*prefs, mode == ThemeMode::Dark);
}

bool TesselTheme::systemIsDark()
{
    const QPalette &palette = systemPalette();
    // Dark means a window darker than its text: a window of lightness 30 with text of 220 is dark,
    // and equal values count as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

const TesselTheme &TesselTheme::of(const QWidget *context)
{
    // One appearance serves every window of the process.
    Q_UNUSED(context);
    bool dark = false;
    if (const TsAppearance *appearance = TsAppearance::instance()) {
        dark = appearance->isDarkMode();
    } else {
        const ThemeMode mode = themeMode();
        dark = mode == ThemeMode::Dark || (mode == ThemeMode::System && systemIsDark());
    }
    return dark ? TesselTheme::dark() : TesselTheme::light();
}

const TesselTheme &TesselTheme::light()
{
    // Built on first use and kept to the end of the process, so references from of() stay valid.
    static const LightModeTheme theme;
    return theme;
}

const TesselTheme &TesselTheme::dark()
{
    static const DarkModeTheme theme;
    return theme;
}

// success10 and error10 repeat success and error with 0x1A, 26 of 255 or about 10%, in the leading
// alpha byte; change each pair together.
LightModeTheme::LightModeTheme()
    : TesselTheme({
        .primary = 0xFF1FA31C,
        .secondary = 0xFFE99542,
        .tertiary = 0xFFFFFFFF,
        .alternate = 0xFF2E3450,
        .primaryText = 0xFF222222,
        .secondaryText = 0xFF4A4848,
        .primaryBackground = 0xFFBBC0C7,
        .secondaryBackground = 0xFFDBDBE5,
        .accent3 = 0xFF888888,
        .accent4 = 0xFF0B3EFF,
        .success = 0xFF00CC66,
        .error = 0xFFEE0000,
        .info = 0xFF2563EB,
        .onPrimary = 0xFFFFFFFF,
        .onSecondary = 0xFFFFFFFF,
        .accentContainer = 0xFFFF6B00,
        .onError = 0xFFFFFFFF,
        .success10 = 0x1A00CC66,
        .error10 = 0x1AEE0000,
    })
{
}

// primary, secondary, tertiary, alternate, accent4, accentContainer and onError equal the light
// palette's, so a change meant for both modes has to be made twice.
DarkModeTheme::DarkModeTheme()
    : TesselTheme({
        .primary = 0xFF1FA31C,
        .secondary = 0xFFE99542,
        .tertiary = 0xFFFFFFFF,
        .alternate = 0xFF2E3450,
        .primaryText = 0xFFEDEDED,
        .secondaryText = 0xFFBABABA,
        .primaryBackground = 0xFF232732,
        .secondaryBackground = 0xFF46484E,
        .accent3 = 0xFF666666,
        .accent4 = 0xFF0B3EFF,
        .success = 0xFF00E676,
        .error = 0xFFFF3333,
        .info = 0xFF60A5FA,
        .onPrimary = 0xFF000000,
        .onSecondary = 0xFF000000,
        .accentContainer = 0xFFFF6B00,
        .onError = 0xFFFFFFFF,
        .success10 = 0x1A00E676,
        .error10 = 0x1AFF3333,
    })
{
}

TsTextStyle TesselTheme::epilogue(int weight, QFont::Style style)
{
    TsTextStyle result;
    result.font.setFamilies({titleMediumFamily(), kArabicFallbackFamily});
    result.font.setWeight(static_cast<QFont::Weight>(weight));
    result.font.setStyle(style);
    return result;
}

// Styles are built anew at each call from this theme's colours; nothing is cached here.
ThemeTypography TesselTheme::typography() const { return ThemeTypography(*this); }
TsTextStyle TesselTheme::displaySmall() const { return typography().displaySmall(); }
TsTextStyle TesselTheme::headlineMedium() const { return typography().headlineMedium(); }
TsTextStyle TesselTheme::headlineSmall() const { return typography().headlineSmall(); }
TsTextStyle TesselTheme::titleLarge() const { return typography().titleLarge(); }
TsTextStyle TesselTheme::titleMedium() const { return typography().titleMedium(); }
TsTextStyle TesselTheme::titleSmall() const { return typography().titleSmall(); }
TsTextStyle TesselTheme::bodyMedium() const { return typography().bodyMedium(); }
TsTextStyle TesselTheme::bodySmall() const { return typography().bodySmall(); }
TsTextStyle TesselTheme::labelLarge() const { return typography().labelLarge(); }
TsTextStyle TesselTheme::labelMedium() const { return typography().labelMedium(); }
TsTextStyle TesselTheme::labelSmall() const { return typography().labelSmall(); }

// The arguments are pixel size, weight, line height and colour; the label styles take the
// secondary text colour, the others the primary.
TsTextStyle ThemeTypography::displaySmall() const { return makeStyle(36, 400, 1.22, m_theme.primaryText()); }
TsTextStyle ThemeTypography::headlineMedium() const { return makeStyle(28, 600, 1.2, m_theme.primaryText()); }
TsTextStyle ThemeTypography::headlineSmall() const { return makeStyle(24, 400, 1.33, m_theme.primaryText()); }
TsTextStyle ThemeTypography::titleLarge() const { return makeStyle(22, 600, 1.3, m_theme.primaryText()); }
TsTextStyle ThemeTypography::titleMedium() const { return makeStyle(17, 600, 1.4, m_theme.primaryText()); }
TsTextStyle ThemeTypography::titleSmall() const { return makeStyle(14, 500, 1.43, m_theme.primaryText()); }
TsTextStyle ThemeTypography::bodyMedium() const { return makeStyle(14, 400, 1.5, m_theme.primaryText()); }
TsTextStyle ThemeTypography::bodySmall() const { return makeStyle(12, 400, 1.4, m_theme.primaryText()); }
TsTextStyle ThemeTypography::labelLarge() const { return makeStyle(14, 600, 1.2, m_theme.secondaryText()); }
TsTextStyle ThemeTypography::labelMedium() const { return makeStyle(12, 600, 1.2, m_theme.secondaryText()); }
TsTextStyle ThemeTypography::labelSmall() const { return makeStyle(10, 600, 1.2, m_theme.secondaryText()); }

// A TsAppearance must exist before this is called; unlike of(), it has no fallback.
void setDarkModeSetting(const QWidget *context, ThemeMode mode)
{
    Q_UNUSED(context);
    TsAppearance *appearance = TsAppearance::instance();
    Q_ASSERT_X(appearance, "setDarkModeSetting", "called without an appearance");
    appearance->setThemeMode(mode);
}
