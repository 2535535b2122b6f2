#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QWidget;
class ThemeTypography;

// Follow the operating system's appearance, or force light or dark.
enum class ThemeMode { System, Light, Dark };

// A text style: the font (family with its fallbacks, pixel size, weight, italic, letter
// spacing), the colour, and the line height as a multiple of the font size (absent: the
// font's own line spacing).
struct TsTextStyle
{
    QFont font;
    QColor color;
    std::optional<double> lineHeight;

    QString family() const { return font.family(); }
    double fontSize() const { return font.pixelSize(); }
    int fontWeight() const { return font.weight(); }
    QFont::Style fontStyle() const { return font.style(); }

    // Gives the widget this style's font and text colour.
    void applyTo(QWidget *widget) const;
};

// The arguments of TextStyleHelper::override; each one left empty is not passed.
struct TextStyleOverride
{
    std::optional<TsTextStyle> font{};
    std::optional<QString> fontFamily{};
    std::optional<QColor> color{};
    std::optional<double> fontSize{};
    std::optional<int> fontWeight{}; // 100..900, as QFont::Weight
    std::optional<QFont::Style> fontStyle{};
    std::optional<double> lineHeight{};
};

struct TextStyleHelper
{
    // A new style from the base style and the given arguments; the base is not changed.
    // Without `font`: the base with each given argument replacing its value. With
    // `font`: the `font` style with the colour, size, weight and style of the arguments
    // or else of the base, and the line height of the arguments or else of `font`;
    // `fontFamily` is then ignored. Letter spacing is 0 in both cases.
    static TsTextStyle override(const TsTextStyle &base, const TextStyleOverride &args = {});
};

// The colour palette of one brightness, with its text styles. Screens take every colour
// and style from TesselTheme::of at the point of use.
class TesselTheme
{
public:
    virtual ~TesselTheme() = default;

    // The colours, as 32-bit ARGB.
    struct Colors
    {
        QRgb primary, secondary, tertiary, alternate, primaryText, secondaryText,
            primaryBackground, secondaryBackground, accent3, accent4, success, error, info,
            onPrimary, onSecondary, accentContainer, onError, success10, error10;
    };

    // Keeps the preferences store as the theme's handle; until then the theme mode
    // reads as system and is never saved. Also notes the system's appearance.
    static void initialize();
    // The stored theme mode: absent key (or no handle) is system, true dark, false light.
    static ThemeMode themeMode();
    // System removes the key, dark writes true, light writes false. Returns whether a
    // write reached the store (false when there is no handle).
    static bool saveThemeMode(ThemeMode mode);
    // The palette in force at the given place: dark when the appearance's theme mode
    // yields dark (without one: the stored mode, following the system when absent).
    static const TesselTheme &of(const QWidget *context);
    static const TesselTheme &light();
    static const TesselTheme &dark();
    // Whether the operating system's appearance is dark.
    static bool systemIsDark();

    virtual bool isDark() const = 0;

    QColor primary() const { return QColor::fromRgba(m_colors.primary); }
    QColor secondary() const { return QColor::fromRgba(m_colors.secondary); }
    QColor tertiary() const { return QColor::fromRgba(m_colors.tertiary); }
    QColor alternate() const { return QColor::fromRgba(m_colors.alternate); }
    QColor primaryText() const { return QColor::fromRgba(m_colors.primaryText); }
    QColor secondaryText() const { return QColor::fromRgba(m_colors.secondaryText); }
    QColor primaryBackground() const { return QColor::fromRgba(m_colors.primaryBackground); }
    QColor secondaryBackground() const { return QColor::fromRgba(m_colors.secondaryBackground); }
    QColor accent3() const { return QColor::fromRgba(m_colors.accent3); }
    QColor accent4() const { return QColor::fromRgba(m_colors.accent4); }
    QColor success() const { return QColor::fromRgba(m_colors.success); }
    QColor error() const { return QColor::fromRgba(m_colors.error); }
    QColor info() const { return QColor::fromRgba(m_colors.info); }
    QColor onPrimary() const { return QColor::fromRgba(m_colors.onPrimary); }
    QColor onSecondary() const { return QColor::fromRgba(m_colors.onSecondary); }
    QColor accentContainer() const { return QColor::fromRgba(m_colors.accentContainer); }
    QColor onError() const { return QColor::fromRgba(m_colors.onError); }
    QColor success10() const { return QColor::fromRgba(m_colors.success10); }
    QColor error10() const { return QColor::fromRgba(m_colors.error10); }

    // Colours that stay the same in light and dark, named by what they mark on screen.
    // Screens take these from here, never as literals.
    static QColor brandBlue() { return QColor::fromRgba(0xFF4791EC); }        // links, action buttons, answered panes
    static QColor chosenLanguage() { return QColor::fromRgba(0xFF83CAEB); }   // the language button in force
    static QColor onChosenLanguage() { return QColor::fromRgba(0xFF101B2A); } // its label, in both themes
    static QColor starred() { return QColor::fromRgba(0xFFFFC107); }          // a starred chat's star
    static QColor stepDone() { return QColor::fromRgba(0xFF00E676); }         // a finished onboarding step
    static QColor stepPending() { return QColor::fromRgba(0xFF9D9D9D); }      // an onboarding step still to come
    static QColor creditCard() { return QColor::fromRgba(0xFF1C2133); }       // the balance card
    static QColor onCreditCard() { return QColor::fromRgba(0xFFB8BCC8); }     // the balance card's caption
    static QColor zeroRetention()
    {
        return QColor::fromRgba(0xFF48D944);
    }                                                                    // models that keep no data, and the tiles' "+"
    static QColor planDivider() { return QColor::fromRgba(0xFF222222); } // the line under the onboarding's prices
    static QColor paneStatusRim() { return QColor::fromRgba(0xFF063305); }  // the rim of an answer pane's status bar
    static QColor modelPicker() { return QColor::fromRgba(0xFF3A4A5C); }    // the model picker's ground
    static QColor platformTile() { return QColor::fromRgba(0xFF2B2E33); }   // a platform tile's ground
    static QColor platformBadge() { return QColor::fromRgba(0xFF1E1E1E); }  // the tile's "+" badge
    static QColor platformOff() { return QColor::fromRgba(0xFF5A5E66); }    // the monogram of a platform not chosen
    static QColor onPlatformOff() { return QColor::fromRgba(0xFFB8BCC2); }  // its letters
    static QColor chosenPlanChip() { return QColor::fromRgba(0xFFA9AEB0); } // the plan chip of the company's plan
    static QColor switchOn() { return QColor::fromRgba(0xFF1FA31C); }       // a toggle switch that is on
    static QColor switchOff() { return QColor::fromRgba(0xFF9EA6B2); }      // a toggle switch that is off
    static QColor readyHalo() { return QColor::fromRgba(0x654791EC); }      // the ring behind the onboarding's last tick
    static QColor overPicture() { return QColor::fromRgba(0x8C000000); }    // a button drawn over an attachment's picture

    ThemeTypography typography() const;
    TsTextStyle displaySmall() const;
    TsTextStyle headlineMedium() const;
    TsTextStyle headlineSmall() const;
    TsTextStyle titleLarge() const;
    TsTextStyle titleMedium() const;
    TsTextStyle titleSmall() const;
    TsTextStyle bodyMedium() const;
    TsTextStyle bodySmall() const;
    TsTextStyle labelLarge() const;
    TsTextStyle labelMedium() const;
    TsTextStyle labelSmall() const;

    static QString titleMediumFamily() { return QStringLiteral("Epilogue"); }
    // An "Epilogue" style in the given weight and style, with nothing else set (the
    // common `font` argument of TextStyleHelper::override).
    static TsTextStyle epilogue(int weight, QFont::Style style = QFont::StyleNormal);

protected:
    explicit TesselTheme(const Colors &colors) : m_colors(colors) {}

private:
    Colors m_colors;
};

class LightModeTheme final : public TesselTheme
{
public:
    LightModeTheme();
    bool isDark() const override { return false; }
};

class DarkModeTheme final : public TesselTheme
{
public:
    DarkModeTheme();
    bool isDark() const override { return true; }
};

// The eleven text styles of one palette, coloured from it.
class ThemeTypography
{
public:
    explicit ThemeTypography(const TesselTheme &theme) : m_theme(theme) {}

    TsTextStyle displaySmall() const;
    TsTextStyle headlineMedium() const;
    TsTextStyle headlineSmall() const;
    TsTextStyle titleLarge() const;
    TsTextStyle titleMedium() const;
    TsTextStyle titleSmall() const;
    TsTextStyle bodyMedium() const;
    TsTextStyle bodySmall() const;
    TsTextStyle labelLarge() const;
    TsTextStyle labelMedium() const;
    TsTextStyle labelSmall() const;

private:
    const TesselTheme &m_theme;
};

// Switches the application's appearance to the mode (shown at once, stored unawaited).
void setDarkModeSetting(const QWidget *context, ThemeMode mode);
