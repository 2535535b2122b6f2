#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPointF>
#include <QPointer>
#include <QTransform>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

enum class AnimationTrigger { onPageLoad, onActionTrigger };

// One effect played on a view: its kind, delay, duration, curve and start and end
// values (opacity and scale as numbers; move as an offset in pixels; tilt as rotation
// angles in radians about the horizontal and the vertical axis).
struct AnimationEffect
{
    enum class Kind { Fade, Scale, Move, Tilt };
    Kind kind = Kind::Fade;
    int delayMs = 0;
    int durationMs = 600;
    QEasingCurve curve = QEasingCurve::InOutQuad;
    QPointF begin; // x carries the number of Fade and Scale
    QPointF end;

    static AnimationEffect fade(double from, double to, int delayMs = 0, int durationMs = 600);
    static AnimationEffect scale(double from, double to, int delayMs = 0, int durationMs = 600);
    static AnimationEffect move(QPointF from, QPointF to, int delayMs = 0, int durationMs = 600);
    static AnimationEffect tilt(QPointF from, QPointF to, int delayMs = 0, int durationMs = 600);
};

// Drives the effects of one view over time: a value from 0 to the effects' total time,
// played forward, backward or repeated. With animations switched off a play jumps
// straight to its end.
class AnimationController : public QObject
{
    Q_OBJECT
public:
    explicit AnimationController(QObject *parent = nullptr);

    void setDurationMs(int ms);
    int durationMs() const { return m_durationMs; }
    double valueMs() const { return m_valueMs; }
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

    void forward(double fromMs = 0);
    void reverse();
    // Plays for ever; with `reverse` every other pass runs backwards.
    void repeat(bool reverse);
    void stop() { m_animation.stop(); }

signals:
    void valueChanged(double ms);
    // A single forward or backward play reached its end.
    void completed(bool forward);

private:
    void playTo(double toMs);
    void setValue(double ms);

    QVariantAnimation m_animation;
    int m_durationMs = 0;
    double m_valueMs = 0;
    bool m_repeat = false;
    bool m_repeatReverse = false;
};

// An animation a screen keeps in its state under a name.
struct AnimationInfo
{
    AnimationTrigger trigger = AnimationTrigger::onPageLoad;
    std::function<QList<AnimationEffect>()> effectsBuilder;
    bool applyInitialState = false;
    bool loop = false;
    bool reverse = false;
    QPointer<AnimationController> controller; // set by createAnimation
    std::optional<QList<AnimationEffect>> effects; // built on first use

    const QList<AnimationEffect> &getEffects();
};

// The transform of a tilt by (about the horizontal axis, about the vertical axis)
// radians about the centre of a box of the size, with a perspective of 0.001.
QTransform tiltTransform(QPointF angles, QSizeF size);

// A view that plays its effects on the one child it holds.
class EffectsView : public QWidget
{
    Q_OBJECT
public:
    EffectsView(QWidget *child, QList<AnimationEffect> effects, AnimationController *controller,
                QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    AnimationController *controller() const { return m_controller; }
    double opacity() const;
    QTransform currentTransform() const;

signals:
    void firstShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Painter;
    QPointF valueOf(const AnimationEffect &effect) const;
    void followRest();

    QWidget *m_child;
    QList<AnimationEffect> m_effects;
    QPointer<AnimationController> m_controller;
    Painter *m_painter;
    bool m_shown = false;
};

// controller := a new controller owned by the screen state.
void createAnimation(AnimationInfo &info, QObject *state);
void setupAnimations(const QList<AnimationInfo *> &infos, QObject *state);

// Wraps the view in an EffectsView that plays the info's effects once when first shown
// (looping, backwards on every other pass with `reverse`, when `loop`; without `loop`
// but with `reverse`, once forward then once backward). The wrapper takes the view.
QWidget *animateOnPageLoad(QWidget *view, AnimationInfo &info);
// With applyInitialState: wraps the view in an EffectsView driven by the info's
// controller and not started. Otherwise gives the view unchanged.
QWidget *animateOnActionTrigger(QWidget *view, AnimationInfo &info);
