/*
 * Tests the tilt transform and the two ways of animating a widget: on page load, and through a
 * controller that an action starts. The timings are shared by the whole process and one test
 * switches animations off, so init() restores the defaults before each test. The tests judge an
 * animation by its controller's position in milliseconds and by the state of the view wrapped
 * around the widget.
 */
#include "app_timings.h"
#include "tessel/tessel_animations.h"

#include <QLabel>
#include <QTest>
#include <cmath>

class TestAnimations : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        appTimings() = AppTimings();
    }

    void tiltTurnsAboutTheVerticalAxis()
    {
        // (0, 0.524): about 30 degrees about the vertical axis; the box looks narrower.
        const QTransform turned = tiltTransform(QPointF(0, 0.524), QSizeF(100, 100));
        // These are the middles of the left and right edges; their distance over 100 is the drawn
        // width as a share of the full width.
        const QPointF left = turned.map(QPointF(0, 50));
        const QPointF right = turned.map(QPointF(100, 50));
        // cos(0.524) is about 0.866, so the box of 100 should look about 87 wide, with 0.02
        // allowed either way on the ratio.
        const double ratio = (right.x() - left.x()) / 100.0;
        QVERIFY2(std::abs(ratio - std::cos(0.524)) < 0.02, qPrintable(QString::number(ratio)));
        QCOMPARE(turned.map(QPointF(50, 50)), QPointF(50, 50)); // about the centre
        QVERIFY(tiltTransform(QPointF(0, 0), QSizeF(100, 100)).isIdentity());
    }

    // A looping page-load animation with reverse runs forward, backward, forward...;
    // without loop it runs forward then once backward and stops.
    void pageLoadLoopsAndReverses_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QList<bool>>("passes");
        // Three passes show that the loop starts a second forward run after the backward one.
        QTest::newRow("loop + reverse") << true << QList<bool>{true, false, true};
        QTest::newRow("reverse only") << false << QList<bool>{true, false};
    }
    void pageLoadLoopsAndReverses()
    {
        QFETCH(bool, loop);
        QFETCH(QList<bool>, passes);
        AnimationInfo info;
        info.effectsBuilder = [] { return QList<AnimationEffect>{AnimationEffect::fade(0, 1, 0, 40)}; };
        info.loop = loop;
        info.reverse = true;
        QWidget page;
        auto *wrapped = static_cast<EffectsView *>(animateOnPageLoad(new QLabel("hi", &page), info));
        QList<bool> seen; // direction of each pass, from the values' turning points
        double last = 0;
        bool rising = true;
        connect(wrapped->controller(), &AnimationController::valueChanged, [&](double ms) {
            // A pass is noted at the first value and at each change of direction. The values 0,
            // 20, 40, 20, 0, 20 give true at the first 0, false at the drop to 20 and true at the
            // last 20. An equal value counts as rising.
            const bool nowRising = ms >= last;
            if (seen.isEmpty() || nowRising != rising)
                seen.append(nowRising);
            rising = nowRising;
            last = ms;
        });
        page.show();
        // A loop runs on past the expected passes, so the test waits for at least that many and
        // compares only the first ones.
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= passes.size(), 3000);
        QCOMPARE(seen.mid(0, passes.size()), passes);
        if (!loop) {
            // The backward pass must stop at position 0, where the fade is back at its starting
            // opacity.
            QTRY_VERIFY(!wrapped->controller()->isRunning());
            QCOMPARE(wrapped->controller()->valueMs(), 0.0);
            QCOMPARE(wrapped->opacity(), 0.0);
        }
    }

    void actionTriggerWrapsOnlyWithInitialState()
    {
        QObject state;
        AnimationInfo plain;
        plain.trigger = AnimationTrigger::onActionTrigger;
        AnimationInfo wrapped = plain;
        wrapped.applyInitialState = true;
        wrapped.effectsBuilder = [] { return QList<AnimationEffect>{AnimationEffect::scale(0.5, 1)}; };
        setupAnimations({&plain, &wrapped}, &state);
        QVERIFY(plain.controller && wrapped.controller);
        QLabel view("x");
        // Without an initial state to draw, the call gives back the view itself, unwrapped.
        QCOMPARE(animateOnActionTrigger(&view, plain), &view);
        auto *label = new QLabel("y");
        auto *effects = qobject_cast<EffectsView *>(animateOnActionTrigger(label, wrapped));
        QVERIFY(effects);
        QCOMPARE(effects->child(), label);
        QCOMPARE(effects->controller(), wrapped.controller.data());
        effects->show();
        QVERIFY(!wrapped.controller->isRunning()); // the action starts it
        QVERIFY(label->graphicsEffect()->isEnabled()); // drawn at half size
        // With animations off, forward() reaches the end within the call, so the position can be
        // checked at once. The effect above was given no length, so the 600 ms expected is a
        // default.
        appTimings().animationsEnabled = false;     // tests: straight to the end
        wrapped.controller->forward();
        QCOMPARE(wrapped.controller->valueMs(), 600.0);
        // At rest the view paints itself, with no offscreen copy kept for the effect.
        QVERIFY(!label->graphicsEffect()->isEnabled());
        // Back at the start the label is drawn at half size again, so the effect must be switched
        // on once more.
        wrapped.controller->reverse();
        QVERIFY(label->graphicsEffect()->isEnabled());
        // The label was made without a parent, so the test deletes the wrapping view itself.
        delete effects;
    }
};

QTEST_MAIN(TestAnimations)
#include "tst_animations.moc"
