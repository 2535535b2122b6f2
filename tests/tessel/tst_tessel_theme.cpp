/*
 * Checks the theme's colours, text styles, style overrides, stored light/dark mode and bundled
 * fonts against fixed expected values. The colour and style tests go through arrays of member
 * function pointers, and their data rows carry an index into those arrays, so the order of an
 * array and of its rows must agree. A function ending in _data supplies the rows for the test of
 * the same name, which Qt Test runs once per row. init and cleanup surround each run with its own
 * environment, and the theme is initialised inside it before the test body starts.
 */
#include "platform_services.h"
#include "preferences_store.h"
#include "test_environment.h"
#include "tessel/tessel_theme.h"
#include "tessel/util/resource_font.h"

#include <QFontDatabase>
#include <QTest>

namespace {

using ColorGetter = QColor (TesselTheme::*)() const;
// The position in this array is the index used by paletteValues, so the table and the names in
// paletteValues_data have to follow the same order. A new colour goes to the same place in all
// three.
const ColorGetter kColors[] = {
    &TesselTheme::primary, &TesselTheme::secondary, &TesselTheme::tertiary, &TesselTheme::alternate,
    &TesselTheme::primaryText, &TesselTheme::secondaryText, &TesselTheme::primaryBackground,
    &TesselTheme::secondaryBackground, &TesselTheme::accent3, &TesselTheme::accent4, &TesselTheme::success,
    &TesselTheme::error, &TesselTheme::info, &TesselTheme::onPrimary, &TesselTheme::onSecondary,
    &TesselTheme::accentContainer, &TesselTheme::onError, &TesselTheme::success10, &TesselTheme::error10,
};

using StyleGetter = TsTextStyle (TesselTheme::*)() const;
// typography_data points into this array with literal numbers, for example 5 for titleSmall and 10
// for labelSmall. Inserting a style in the middle shifts the later ones and makes those rows test
// the wrong getter.
const StyleGetter kStyles[] = {
    &TesselTheme::displaySmall, &TesselTheme::headlineMedium, &TesselTheme::headlineSmall,
    &TesselTheme::titleLarge, &TesselTheme::titleMedium, &TesselTheme::titleSmall, &TesselTheme::bodyMedium,
    &TesselTheme::bodySmall, &TesselTheme::labelLarge, &TesselTheme::labelMedium, &TesselTheme::labelSmall,
};

// The tests write and read the stored mode under this key directly, past the theme's own
// functions, so it must stay equal to the key the theme uses.
const QString kModeKey = QStringLiteral("__theme_mode__");

// QFont's resolve mask records which properties were set explicitly. That tells a spacing set to 0
// from one never set, which letterSpacing() alone cannot, as it returns 0 for both.
bool hasLetterSpacingSet(const QFont &font)
{
    return font.resolveMask() & QFont::LetterSpacingResolved;
}

// Gives each property a value that differs from the Epilogue styles and from the override
// arguments used below, so a test can see whether a property was carried over or replaced.
TsTextStyle notoBase()
{
    TsTextStyle base;
    base.font.setFamilies({QStringLiteral("Noto Sans")});
    base.font.setPixelSize(20);
    base.font.setWeight(QFont::Bold);
    base.font.setStyle(QFont::StyleItalic);
    base.font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    base.color = QColor::fromRgba(0xFF123456);
    base.lineHeight = 1.7;
    return base;
}

} // namespace

class TestTesselTheme : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. The environment
    // has to stand before the theme is initialised, so keep the two lines in this order.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
    }
    // Destroys the environment before the next init builds another. Assigning over it in init
    // alone would construct the new one while the old one still lived.
    void cleanup() { m_env.reset(); }

    void paletteValues_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("light");
        QTest::addColumn<uint>("dark");
        // Each pair is light then dark, written as 0xAARRGGBB. The last two rows are the success
        // and error colours with alpha 0x1A, which is 26 of 255 or about 10 percent: 0xFF00CC66
        // becomes 0x1A00CC66.
        const uint table[][2] = {
            {0xFF1FA31C, 0xFF1FA31C}, {0xFFE99542, 0xFFE99542}, {0xFFFFFFFF, 0xFFFFFFFF},
            {0xFF2E3450, 0xFF2E3450}, {0xFF222222, 0xFFEDEDED}, {0xFF4A4848, 0xFFBABABA},
            {0xFFBBC0C7, 0xFF232732}, {0xFFDBDBE5, 0xFF46484E}, {0xFF888888, 0xFF666666},
            {0xFF0B3EFF, 0xFF0B3EFF}, {0xFF00CC66, 0xFF00E676}, {0xFFEE0000, 0xFFFF3333},
            {0xFF2563EB, 0xFF60A5FA}, {0xFFFFFFFF, 0xFF000000}, {0xFFFFFFFF, 0xFF000000},
            {0xFFFF6B00, 0xFFFF6B00}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x1A00CC66, 0x1A00E676},
            {0x1AEE0000, 0x1AFF3333},
        };
        const char *names[] = {"primary", "secondary", "tertiary", "alternate", "primaryText",
                               "secondaryText", "primaryBackground", "secondaryBackground", "accent3",
                               "accent4", "success", "error", "info", "onPrimary", "onSecondary",
                               "accentContainer", "onError", "success10", "error10"};
        // Stops the build when a colour is added to the table or to kColors alone. It compares
        // lengths, not order, so a swapped pair shows up only as a failing row.
        static_assert(std::size(table) == std::size(kColors));
        for (int i = 0; i < int(std::size(kColors)); ++i)
            QTest::newRow(names[i]) << i << table[i][0] << table[i][1];
    }
    void paletteValues()
    {
        QFETCH(int, index);
        QFETCH(uint, light);
        QFETCH(uint, dark);
        // The inner parentheses are needed because a function call binds tighter than .* does.
        // Comparing rgba() includes the alpha byte, which the two translucent colours depend on.
        QCOMPARE((TesselTheme::light().*kColors[index])().rgba(), light);
        QCOMPARE((TesselTheme::dark().*kColors[index])().rgba(), dark);
    }

    void typography_data()
    {
        // Index into kStyles. Six of its eleven styles have a row here, so a change to one of the
        // others is not noticed by this test.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<uint>("light");
        QTest::addColumn<uint>("dark");
        QTest::newRow("displaySmall") << 0 << 36 << 400 << 1.22 << 0xFF222222u << 0xFFEDEDEDu;
        QTest::newRow("headlineMedium") << 1 << 28 << 600 << 1.2 << 0xFF222222u << 0xFFEDEDEDu;
        QTest::newRow("titleSmall") << 5 << 14 << 500 << 1.43 << 0xFF222222u << 0xFFEDEDEDu;
        QTest::newRow("bodyMedium") << 6 << 14 << 400 << 1.5 << 0xFF222222u << 0xFFEDEDEDu;
        QTest::newRow("labelLarge") << 8 << 14 << 600 << 1.2 << 0xFF4A4848u << 0xFFBABABAu;
        QTest::newRow("labelSmall") << 10 << 10 << 600 << 1.2 << 0xFF4A4848u << 0xFFBABABAu;
    }
    void typography()
    {
        QFETCH(int, index);
        QFETCH(int, size);
        QFETCH(int, weight);
        QFETCH(double, lineHeight);
        QFETCH(uint, light);
        QFETCH(uint, dark);
        const TsTextStyle style = (TesselTheme::light().*kStyles[index])();
        QCOMPARE(style.family(), QStringLiteral("Epilogue"));
        QCOMPARE(style.font.pixelSize(), size);
        QCOMPARE(style.fontWeight(), weight);
        QCOMPARE(style.fontStyle(), QFont::StyleNormal);
        QCOMPARE(style.lineHeight, std::optional<double>(lineHeight));
        // A theme style leaves letter spacing unset, while a style that went through
        // TextStyleHelper::override has it set to 0. The override tests below check that other
        // half.
        QVERIFY(!hasLetterSpacingSet(style.font));
        QCOMPARE(style.color.rgba(), light);
        QCOMPARE((TesselTheme::dark().*kStyles[index])().color.rgba(), dark);
        // The palette's style properties are its typography's.
        QCOMPARE(TesselTheme::dark().typography().labelSmall().color.rgba(), 0xFFBABABAu);
        QCOMPARE(TesselTheme::titleMediumFamily(), QStringLiteral("Epilogue"));
    }

    // Even with no arguments the copy is not identical to its base: the spacing of 2 becomes an
    // explicit 0, while family, size, weight, slant, colour and line height stay.
    void overrideWithoutArgumentsCopiesWithZeroLetterSpacing()
    {
        const TsTextStyle base = notoBase();
        const TsTextStyle copy = TextStyleHelper::override(base);
        QCOMPARE(copy.family(), base.family());
        QCOMPARE(copy.fontSize(), base.fontSize());
        QCOMPARE(copy.fontWeight(), base.fontWeight());
        QCOMPARE(copy.fontStyle(), base.fontStyle());
        QCOMPARE(copy.color, base.color);
        QCOMPARE(copy.lineHeight, base.lineHeight);
        QVERIFY(hasLetterSpacingSet(copy.font));
        QCOMPARE(copy.font.letterSpacing(), 0.0);
        QCOMPARE(base.font.letterSpacing(), 2.0); // the base is untouched
    }

    void overrideWithoutFontReplacesOnlyWhatIsGiven()
    {
        // Designated initialisers leave the unnamed fields at their defaults, which the helper
        // takes as not given. C++ requires the names in the order in which the struct declares
        // them.
        const TsTextStyle result = TextStyleHelper::override(
            notoBase(), {.fontFamily = QStringLiteral("Epilogue"), .fontSize = 11, .lineHeight = 1.1});
        QCOMPARE(result.family(), QStringLiteral("Epilogue"));
        QCOMPARE(result.fontSize(), 11.0);
        QCOMPARE(result.lineHeight, std::optional<double>(1.1));
        QCOMPARE(result.fontWeight(), int(QFont::Bold));
        QCOMPARE(result.fontStyle(), QFont::StyleItalic);
        QCOMPARE(result.color.rgba(), 0xFF123456u);
    }

    // The rows build on each other: a font alone, then a line height added, then the remaining
    // arguments too.
    void overrideWithFont_data()
    {
        QTest::addColumn<bool>("passLineHeight");
        QTest::addColumn<bool>("passOthers");
        QTest::newRow("only font") << false << false;
        QTest::newRow("line height given") << true << false;
        QTest::newRow("everything given") << true << true;
    }
    void overrideWithFont()
    {
        QFETCH(bool, passLineHeight);
        QFETCH(bool, passOthers);
        const TsTextStyle base = notoBase();
        // The font comes with weight 500, yet the rows without a weight argument still expect the
        // base's bold. So the passed font supplies the family, and weight, size, slant and colour
        // come from the arguments or else from the base.
        TextStyleOverride args{.font = TesselTheme::epilogue(500), .fontFamily = QStringLiteral("Noto Sans")};
        if (passLineHeight)
            args.lineHeight = 1.4;
        if (passOthers) {
            args.color = QColor::fromRgba(0xFF00FF00);
            args.fontSize = 9;
            args.fontWeight = 300;
            args.fontStyle = QFont::StyleNormal;
        }
        const TsTextStyle result = TextStyleHelper::override(base, args);
        // The family is always the font's; fontFamily is ignored.
        QCOMPARE(result.family(), QStringLiteral("Epilogue"));
        // The base's line height is never carried over.
        QCOMPARE(result.lineHeight, passLineHeight ? std::optional<double>(1.4) : std::nullopt);
        QCOMPARE(result.color.rgba(), passOthers ? 0xFF00FF00u : 0xFF123456u);
        QCOMPARE(result.fontSize(), passOthers ? 9.0 : 20.0);
        QCOMPARE(result.fontWeight(), passOthers ? 300 : int(QFont::Bold));
        QCOMPARE(result.fontStyle(), passOthers ? QFont::StyleNormal : QFont::StyleItalic);
        QCOMPARE(result.font.letterSpacing(), 0.0);
    }

    void storedThemeMode_data()
    {
        // An int instead of a bool, because a missing key is a third state with its own meaning:
        // follow the system.
        QTest::addColumn<int>("stored"); // -1 absent, 0 false, 1 true
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("absent") << -1 << ThemeMode::System;
        QTest::newRow("false") << 0 << ThemeMode::Light;
        QTest::newRow("true") << 1 << ThemeMode::Dark;
    }
    void storedThemeMode()
    {
        QFETCH(int, stored);
        QFETCH(ThemeMode, mode);
        PreferencesStore &prefs = PlatformServices::preferences();
        // The absent row writes nothing and depends on init having left the key unset.
        if (stored >= 0)
            prefs.setBool(kModeKey, stored == 1);
        QCOMPARE(TesselTheme::themeMode(), mode);
        // Without a shell, the palette follows the stored mode (or the system's look).
        const bool dark = mode == ThemeMode::Dark || (mode == ThemeMode::System && TesselTheme::systemIsDark());
        QCOMPARE(TesselTheme::of(nullptr).isDark(), dark);
    }

    // The order of the saves matters. System is stored by removing the key, and that can be seen
    // only because the Light save just before left a value there.
    void saveThemeMode()
    {
        PreferencesStore &prefs = PlatformServices::preferences();
        QVERIFY(TesselTheme::saveThemeMode(ThemeMode::Dark));
        QCOMPARE(prefs.getBool(kModeKey), std::optional<bool>(true));
        QVERIFY(TesselTheme::saveThemeMode(ThemeMode::Light));
        QCOMPARE(prefs.getBool(kModeKey), std::optional<bool>(false));
        QVERIFY(TesselTheme::saveThemeMode(ThemeMode::System));
        QVERIFY(!prefs.contains(kModeKey));
        QCOMPARE(TesselTheme::themeMode(), ThemeMode::System);
    }

    void bundledFontsProvideEpilogueInThreeWeights()
    {
        QCOMPARE(registerBundledFonts(), 5);
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Epilogue")));
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Naskh Arabic")));
        for (const int weight : {400, 500, 600}) {
            QFont font = TesselTheme::epilogue(weight).font;
            font.setPixelSize(14);
            // QFont returns whatever was asked for, whereas QFontInfo reports the font that was
            // really matched. A missing weight file would therefore show up here as another weight
            // or family.
            const QFontInfo info(font);
            QCOMPARE(info.family(), QStringLiteral("Epilogue"));
            QCOMPARE(info.weight(), weight);
        }
    }

private:
    // Held by pointer so that init can create it and cleanup can destroy it around each run,
    // although the test object itself lives through all of them.
    std::unique_ptr<TestEnvironment> m_env;
};

// Supplies main() with the application object that the font database needs. The moc file is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTesselTheme)
#include "tst_tessel_theme.moc"
