/*
 * Builds themed text fields, buttons and chips directly, most of them never shown, and compares
 * the look they compute with the light theme. init() makes a new environment and sets up theme and
 * localization again before each data row. The _data functions run before init(), so their rows
 * name an expected colour by a word, and the test body turns that word into a theme colour. The
 * remaining tests cover text kept in a handed-in model, length limits, fallbacks for empty text
 * and clicks.
 */
#include "components/button5_widget.h"
#include "components/button_copy_widget.h"
#include "components/button_widget.h"
#include "components/button2_widget.h"
#include "components/text_field/text_field_widget.h"
#include "components/text_field2_widget.h"
#include "components/text_field3_widget.h"
#include "components/text_field4_widget.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_util.h"
#include "test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestGeneratedComponents : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        TsLocalizations::initialize();
    }
    // Runs after a failed row too, since a failing QCOMPARE only returns from the test function,
    // so the next row never meets the old environment.
    void cleanup() { m_env.reset(); }

    void textFieldBoxByVariant_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("row");
        // The second column names the look that is expected, not the variant passed in. Empty text
        // gives the filled look, while unmatched text gives the outlined one; "Filled" with a
        // capital counts as unmatched, so the comparison is case-sensitive.
        QTest::newRow("empty") << "" << "filled";
        QTest::newRow("filled") << "filled" << "filled";
        QTest::newRow("ghost") << "ghost" << "ghost";
        QTest::newRow("outlined") << "outlined" << "outlined";
        QTest::newRow("other text") << "Filled" << "outlined";
    }
    void textFieldBoxByVariant()
    {
        QFETCH(QString, variant);
        QFETCH(QString, row);
        const TesselTheme &theme = TesselTheme::light();
        TextField2 field(nullptr, "", "", variant);
        const auto look = field.currentBoxLook();
        // For ghost and outlined only the alpha is compared, so a fill with other colour channels
        // passes as long as it is fully transparent.
        if (row == "filled")
            QCOMPARE(look.fill, theme.secondaryBackground());
        else
            QCOMPARE(look.fill.alpha(), 0);
        // The filled look keeps a border of width 1 in a transparent colour; only ghost drops the
        // width to 0.
        QCOMPARE(look.borderWidth, row == "ghost" ? 0 : 1);
        QCOMPARE(look.border, row == "outlined" ? theme.alternate() : QColor(Qt::transparent));
        // The texts handed in were empty, so this is the built-in placeholder.
        QCOMPARE(field.input()->placeholderText(), QStringLiteral("Write the fact"));
        // The empty name matches any widget, so this takes the first direct child. The field is
        // never shown, so the height of 40 must hold without a show.
        QCOMPARE(field.findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)->height(), 40);
    }

    void aHandedInControllerKeepsItsText()
    {
        TextField3Model model;
        // The test stands in for the page: it owns the model and gives it an update callback that
        // does nothing.
        wrapWithModel(&model, [] {});
        {
            // The inner scope destroys this field while the model lives on, so what was typed can
            // survive only in the model's text controller.
            TextField3 field(&model, TsIcon{TsGlyph::Edit, 24, Qt::black}, "Project name", "Old name", "outlined");
            QCOMPARE(field.input()->text(), QStringLiteral("Old name"));
            field.input()->setText("Typed");
        }
        // The model already has a controller, so the initial value is ignored: "Old name" became
        // "Typed", and "Typed" stays.
        TextField3 again(&model, {}, "Project name", "Another initial value", "outlined");
        QCOMPARE(controllerText(model.textController), QStringLiteral("Typed"));
        // The second field is still alive here and is destroyed after the controller is gone, so
        // its destructor must cope with a disposed model.
        model.dispose();
        QVERIFY(!model.textController);
    }

    void textField4LimitsTo60()
    {
        TextField4 field(nullptr, "", "", "");
        QCOMPARE(field.labelText(), QStringLiteral("Name"));
        QCOMPARE(field.counterText(), QStringLiteral("0/60"));
        field.show();
        // Seventy keys go in, ten over the limit; the surplus is dropped and the counter stops at
        // 60/60.
        QTest::keyClicks(field.input(), QString(70, QLatin1Char('a')));
        QCOMPARE(field.input()->text().size(), 60);
        QCOMPARE(field.counterText(), QStringLiteral("60/60"));
        // A pasted pair that would straddle the limit is refused whole.
        field.input()->clear();
        QTest::keyClicks(field.input(), QString(59, QLatin1Char('b')));
        // The four bytes are one character that QString stores as two UTF-16 units: 59 + 2 = 61 is
        // over 60, and taking one unit would leave half a surrogate pair.
        field.input()->insert(QString::fromUtf8("\xF0\x9F\x98\x80"));
        QCOMPARE(field.input()->text(), QString(59, QLatin1Char('b')));
    }

    void textFieldKeepsEmptyLabelAndCaptionLines()
    {
        TextField field(nullptr, "", "", TsIcon{TsGlyph::Search, 24, Qt::black}, "Search queries...", "", "outlined");
        field.show();
        // Looking at direct children only keeps labels nested deeper in the field out of the
        // count.
        const auto labels = field.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(labels.size(), 2); // label and caption lines, both empty, both taking height
        for (QLabel *line : labels)
            QVERIFY(line->height() > 0);
    }

    void designSystemButtonTables_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("border");
        QTest::addColumn<QMargins>("insets");
        QTest::addColumn<int>("radius");
        // Empty and unknown text part ways for the size: empty gives the large insets (32, 16),
        // unknown gives the medium ones (24, 8). For the variant both end at primary.
        QTest::newRow("empty is primary, large") << "" << "" << "primary" << 0 << QMargins(32, 16, 32, 16) << 8;
        QTest::newRow("unknown is primary, medium") << "odd" << "odd" << "primary" << 0 << QMargins(24, 8, 24, 8) << 8;
        QTest::newRow("secondary small") << "secondary" << "small" << "secondary" << 0 << QMargins(16, 4, 16, 4) << 0;
        QTest::newRow("outline medium") << "outline" << "medium" << "none" << 1 << QMargins(24, 8, 24, 8) << 8;
        QTest::newRow("ghost") << "ghost" << "large" << "none" << 0 << QMargins(32, 16, 32, 16) << 8;
        QTest::newRow("destructive") << "destructive" << "large" << "error" << 0 << QMargins(32, 16, 32, 16) << 8;
    }
    void designSystemButtonTables()
    {
        QFETCH(QString, variant);
        QFETCH(QString, size);
        QFETCH(QString, fill);
        QFETCH(int, border);
        QFETCH(QMargins, insets);
        QFETCH(int, radius);
        const TesselTheme &theme = TesselTheme::light();
        const auto look = DesignSystemButton::lookFor(theme, variant, size);
        // Any other word, such as "none", stands for a transparent fill.
        const QColor expectedFill = fill == "primary" ? theme.primary()
                                    : fill == "secondary" ? theme.secondary()
                                    : fill == "error" ? theme.error()
                                                      : QColor(Qt::transparent);
        QCOMPARE(look.fill, expectedFill);
        QCOMPARE(look.borderWidth, border);
        QCOMPARE(look.insets, insets);
        QCOMPARE(look.cornerRadius, radius);
    }

    void chips()
    {
        const TesselTheme &theme = TesselTheme::light();
        Button taken(nullptr, "$290/mo", "team_two_monthly", "team_two_monthly");
        Button other(nullptr, "", "team_one_monthly", "none");
        // The third and fourth arguments are equal for this chip, which gives it a fixed grey; the
        // other chip, where they differ, takes its fill from the theme. rgba() is ordered ARGB, so
        // the leading FF means opaque.
        QCOMPARE(taken.look().fill.rgba(), 0xFFA9AEB0u);
        QCOMPARE(other.look().fill, theme.secondaryBackground());
        QCOMPARE(other.label(), QStringLiteral("$145/mo"));
        QCOMPARE(other.size(), QSize(100, 30));
        ButtonCopy save(nullptr, "Save", "primary");
        ButtonCopy cancel(nullptr, "Cancel", "secondary");
        QCOMPARE(save.look().fill, theme.primary());
        QCOMPARE(save.look().labelColor, theme.onPrimary());
        QCOMPARE(cancel.look().fill, theme.secondaryBackground());
        QCOMPARE(cancel.look().labelColor, theme.primaryText());
        // An empty variant gets the same label colour as "secondary", not the primary one.
        QCOMPARE(ButtonCopy(nullptr, "x", "").look().labelColor, theme.primaryText());
    }

    void button5AndClicks()
    {
        Button5 arabicLike(nullptr, "", "");
        Button5 english(nullptr, "primary", "large");
        QCOMPARE(arabicLike.label(), QStringLiteral("Save"));
        // Empty variant and size must give the same fill and insets as an explicit "primary" and
        // "large".
        QCOMPARE(arabicLike.look().fill, english.look().fill);
        QCOMPARE(arabicLike.look().insets, english.look().insets);
        QCOMPARE(*arabicLike.look().labelPixelSize, 15);
        Button2 close(nullptr, "Close", "outline", "medium");
        int clicks = 0;
        connect(&close, &GeneratedButton::clicked, [&] { ++clicks; });
        close.show();
        QTest::mouseClick(&close, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        // A long label is cut on one line: the button stays one line high.
        Button2 longLabel(nullptr, QString(200, QLatin1Char('W')), "outline", "medium");
        // Only size hints are compared, so the button with 200 letters need not be shown.
        QCOMPARE(longLabel.sizeHint().height(), close.sizeHint().height());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(TestGeneratedComponents)
#include "tst_generated_components.moc"
