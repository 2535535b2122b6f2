/*
 * Drives a drop-down bound to a form field controller through its menu, search box and rendered
 * picture, and checks what it shows and reports. The controller holds the chosen text: a pick in
 * the menu lands there, and a value set there comes back to the box. Tests build their settings
 * with options(), which can route change notices into a list owned by the test. The environment is
 * built anew before a test and dropped after it.
 */
#include "app_timings.h"
#include "custom_code/functions/get_country_list.h"
#include "tessel/tessel_drop_down.h"
#include "test_environment.h"

#include <QLineEdit>
#include <QTest>

class TestDropDown : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function. The theme is initialised here because options()
    // reads its colours and text styles.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        appTimings().animationsEnabled = false;
    }
    void cleanup() { m_env.reset(); }

    void followsTheController()
    {
        // "Atlantis" is not among the options, so the box falls back to the hint and reports no
        // current value.
        FormFieldController<QString> controller(QStringLiteral("Atlantis"));
        QList<std::optional<QString>> changes;
        TesselDropDown dropDown(&controller, options({"Oman", "Qatar"}, false, &changes));
        dropDown.show();
        QCOMPARE(dropDown.shownText(), QStringLiteral("Select country"));
        QVERIFY(!dropDown.currentValue());

        dropDown.openMenu();
        dropDown.chooseEntry("Qatar");
        QCOMPARE(controller.value(), QStringLiteral("Qatar"));
        QCOMPARE(dropDown.shownText(), QStringLiteral("Qatar"));
        QCOMPARE(changes.size(), 1);
        dropDown.openMenu();
        dropDown.chooseEntry("Qatar"); // a re-pick changes nothing
        QCOMPARE(changes.size(), 1);
        // A value set from outside is reported through onChanged just like a pick, hence the
        // second entry.
        controller.setValue(QStringLiteral("Oman")); // the screen's own set
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last(), QStringLiteral("Oman"));
        // Focus is demanded only while the window is active, since a platform may refuse to
        // activate a test window.
        QVERIFY(dropDown.hasFocus() || !dropDown.isActiveWindow());
    }

    void emptyOptionsShowTheHint()
    {
        // The value is a real country, but with no options nothing can match it.
        FormFieldController<QString> controller(QStringLiteral("Oman"));
        TesselDropDown dropDown(&controller, options({}, false, nullptr));
        QCOMPARE(dropDown.shownText(), QStringLiteral("Select country"));
    }

    void searchNarrowsAndClearsOnClose()
    {
        FormFieldController<QString> controller;
        TesselDropDown dropDown(&controller, options(getCountryList(), true, nullptr));
        dropDown.show();
        dropDown.openMenu();
        QVERIFY(dropDown.searchField());
        QTest::keyClicks(dropDown.searchField(), "uni");
        // Built from the same list in the same order, so the comparison checks order too.
        // "Tunisia" shows that a match may lie inside a word and ignores case.
        QStringList expected;
        for (const QString &country : getCountryList())
            if (country.contains("uni", Qt::CaseInsensitive))
                expected.append(country);
        QCOMPARE(dropDown.visibleEntries(), expected);
        QVERIFY(expected.contains("United Arab Emirates") && expected.contains("Tunisia")
                && expected.contains("United Kingdom") && expected.contains("United States"));
        QTest::keyClick(dropDown.searchField(), Qt::Key_Escape);
        // Retries while events are processed, so the menu may close after the key event returns.
        QTRY_VERIFY(!dropDown.isMenuOpen());
        dropDown.openMenu();
        QVERIFY(dropDown.searchField()->text().isEmpty());
        // The full list is back, so the old filter went along with the search text.
        QCOMPARE(dropDown.visibleEntries().size(), 194);
    }

    // The arrow sits at the box's end: right in English, left in Arabic.
    void arrowSitsAtTheEnd()
    {
        // Counts dark pixels in both halves of the picture. With a white fill and no hint text,
        // the arrow should supply the dark ones.
        auto arrowOnLeft = [this](Qt::LayoutDirection direction) {
            FormFieldController<QString> controller;
            TesselDropDownOptions o = options({"Oman"}, false, nullptr);
            o.textStyle.color = Qt::black;
            o.fillColor = Qt::white;
            o.hintText.clear();
            TesselDropDown dropDown(&controller, o);
            dropDown.setLayoutDirection(direction);
            const QImage image = dropDown.grab().toImage();
            int left = 0, right = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 100)
                        (x < image.width() / 2 ? left : right)++;
            return left > right;
        };
        QVERIFY(!arrowOnLeft(Qt::LeftToRight));
        // Without an arrow both counts tie and the lambda gives false, so this is the check that
        // proves one is drawn.
        QVERIFY(arrowOnLeft(Qt::RightToLeft));
    }

private:
    // The callback keeps the bare pointer, so the list must outlive the drop-down; callers declare
    // it first. Null means that changes are ignored.
    TesselDropDownOptions options(const QStringList &list, bool searchable, QList<std::optional<QString>> *changes)
    {
        const TesselTheme &theme = TesselTheme::light();
        TesselDropDownOptions o;
        o.hintText = QStringLiteral("Select country");
        o.searchHintText = QStringLiteral("Search");
        o.options = list;
        o.onChanged = [changes](const std::optional<QString> &value) {
            if (changes)
                changes->append(value);
        };
        o.width = 200;
        o.height = 40;
        o.fillColor = theme.secondaryBackground();
        o.textStyle = theme.bodyMedium();
        o.searchTextStyle = theme.bodyMedium();
        o.searchHintTextStyle = theme.bodySmall();
        o.margin = QMargins(12, 4, 12, 4);
        o.isSearchable = searchable;
        return o;
    }

    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(TestDropDown)
#include "tst_drop_down.moc"
