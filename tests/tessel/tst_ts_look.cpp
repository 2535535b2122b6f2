/*
 * Checks when widgets that inherit TsLook get their applyLook() call after a change of theme or
 * locale. Each test builds a small widget tree, switches the appearance through m_appearance, and
 * reads back what the Looked widgets recorded: a count, the theme they saw, and their names in a
 * list shared by the tree. init() sets the light theme, so a switch to dark is a real change.
 */
#include "app_timings.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_look.h"
#include "test_environment.h"

#include <QTest>

namespace {

// Counts its looks and notes their order across all of them.
class Looked : public QWidget, public TsLook
{
public:
    explicit Looked(QStringList *order, QString name, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_order(order)
        , m_name(std::move(name))
    {
    }
    int looks = 0;
    bool darkWhenLooked = false;

protected:
    void applyLook() override
    {
        ++looks;
        darkWhenLooked = TesselTheme::of(this).isDark();
        m_order->append(m_name);
    }

private:
    // Not owned: the tests declare the list before the window, so it outlives the widgets that
    // append to it.
    QStringList *m_order;
    QString m_name;
};

} // namespace

class TestTsLook : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        // The whole struct is replaced first; a zero set before this line would be overwritten.
        appTimings() = AppTimings();
        appTimings().themeChangeMs = 0;
        m_appearance = std::make_unique<TsAppearance>();
        m_appearance->setThemeMode(ThemeMode::Light);
    }
    void cleanup()
    {
        // Both tests switch to Arabic, so English is set again while m_appearance still exists.
        m_appearance->setLocale(QStringLiteral("en"));
        m_appearance.reset();
        m_env.reset();
    }

    // A shown widget takes each switch at once, parents before their children.
    void shownWidgetsFollowEachSwitchAtOnce()
    {
        QStringList order;
        Looked window(&order, "window");
        auto *child = new Looked(&order, "child", &window);
        window.show();
        m_appearance->setThemeMode(ThemeMode::Dark);
        // Exactly two entries also shows that window.show() alone caused no look.
        QCOMPARE(order, (QStringList{"window", "child"}));
        QVERIFY(child->darkWhenLooked);
        m_appearance->setLocale(QStringLiteral("ar"));
        QCOMPARE(window.looks, 2);
        QCOMPARE(child->looks, 2);
    }

    // A hidden widget waits: however many switches pass, it takes one look when shown, in
    // the appearance of that moment; a widget gone meanwhile is passed over.
    void hiddenWidgetsCatchUpOnceWhenShown()
    {
        QStringList order;
        Looked window(&order, "window");
        auto *hidden = new Looked(&order, "hidden", &window);
        hidden->hide();
        auto *gone = new Looked(&order, "gone", &window);
        gone->hide();
        window.show();
        m_appearance->setThemeMode(ThemeMode::Dark);
        m_appearance->setLocale(QStringLiteral("ar"));
        QCOMPARE(hidden->looks, 0);
        QVERIFY(TsLook::isStale(hidden));
        delete gone;
        // Coming after the deletion, this switch would reach the deleted widget if its pointer
        // were still kept.
        m_appearance->setThemeMode(ThemeMode::Light);
        hidden->show();
        QCOMPARE(hidden->looks, 1);
        QVERIFY(!hidden->darkWhenLooked);
        QVERIFY(!TsLook::isStale(hidden));
        hidden->hide();
        hidden->show();
        QCOMPARE(hidden->looks, 1);
        // The window stayed shown and took all three switches: dark, Arabic, light.
        QCOMPARE(window.looks, 3);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TsAppearance> m_appearance;
};

QTEST_MAIN(TestTsLook)
#include "tst_ts_look.moc"
