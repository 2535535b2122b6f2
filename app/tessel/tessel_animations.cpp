/*
 * Plays fades, scales, moves and tilts on a widget by painting it through a graphics effect,
 * without touching its layout. An AnimationController turns running time into a value in
 * milliseconds and signals each change. An EffectsView wraps the widget, works out every effect's
 * state from that one value and repaints, so nothing is stored per effect between ticks. The
 * controller must exist before the view that follows it is built, since the view sets the
 * controller's duration and connects to it in its constructor.
 */
#include "tessel_animations.h"

#include "app_timings.h"
#include "tessel/heap_release.h"

#include <QMatrix4x4>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {
AnimationEffect makeEffect(AnimationEffect::Kind kind, QPointF from, QPointF to, int delayMs, int durationMs)
{
    AnimationEffect effect;
    effect.kind = kind;
    effect.begin = from;
    effect.end = to;
    effect.delayMs = delayMs;
    effect.durationMs = durationMs;
    return effect;
}
} // namespace

AnimationEffect AnimationEffect::fade(double from, double to, int delayMs, int durationMs)
{
    return makeEffect(Kind::Fade, {from, 0}, {to, 0}, delayMs, durationMs);
}
AnimationEffect AnimationEffect::scale(double from, double to, int delayMs, int durationMs)
{
    return makeEffect(Kind::Scale, {from, 0}, {to, 0}, delayMs, durationMs);
}
AnimationEffect AnimationEffect::move(QPointF from, QPointF to, int delayMs, int durationMs)
{
    return makeEffect(Kind::Move, from, to, delayMs, durationMs);
}
AnimationEffect AnimationEffect::tilt(QPointF from, QPointF to, int delayMs, int durationMs)
{
    return makeEffect(Kind::Tilt, from, to, delayMs, durationMs);
}

AnimationController::AnimationController(QObject *parent)
    : QObject(parent)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setValue(v.toDouble()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // The direction is read from the finished run's own ends: 0 to 800 is forward, 800 to 0
        // backward. A reversing repeat goes through playTo(), which leaves m_repeat set, so the
        // next finish turns it round again.
        const bool wasForward = m_animation.endValue().toDouble() >= m_animation.startValue().toDouble();
        if (m_repeat) {
            if (m_repeatReverse)
                playTo(wasForward ? 0 : m_durationMs);
            else
                forward(0);
            return;
        }
        emit completed(wasForward);
    });
}

void AnimationController::setDurationMs(int ms)
{
    m_durationMs = std::max(ms, 0);
}

void AnimationController::setValue(double ms)
{
    m_valueMs = ms;
    emit valueChanged(ms);
}

// Plays from wherever the value stands, one unit per millisecond: turning back at 250 takes 250
// ms, not the full duration. The animation keeps its linear easing, as each effect applies its own
// curve in valueOf(). Stopping a run midway emits no finished(), so an interrupted play reports no
// completion. With animations off, completed() is emitted inside this call, so listeners must be
// connected beforehand.
void AnimationController::playTo(double toMs)
{
    const double fromMs = m_valueMs;
    m_animation.stop();
    const int span = int(std::abs(toMs - fromMs));
    if (!appTimings().animationsEnabled || span == 0) {
        setValue(toMs);
        if (!m_repeat || !appTimings().animationsEnabled)
            emit completed(toMs >= m_durationMs);
        return;
    }
    {
        // Reconfiguring a stopped animation reports values of its old run; they mean nothing.
        const QSignalBlocker quiet(&m_animation);
        m_animation.setCurrentTime(0);
        m_animation.setStartValue(fromMs);
        m_animation.setEndValue(toMs);
        m_animation.setDuration(span);
    }
    m_animation.start();
}

void AnimationController::forward(double fromMs)
{
    // Cleared before playTo(), which reads the flag to decide whether to report completion.
    m_repeat = false;
    setValue(fromMs);
    playTo(m_durationMs);
}

void AnimationController::reverse()
{
    m_repeat = false;
    playTo(0);
}

void AnimationController::repeat(bool reverse)
{
    // Without animations a loop would never yield: it rests at the end instead.
    if (!appTimings().animationsEnabled) {
        forward(0);
        return;
    }
    m_repeat = true;
    m_repeatReverse = reverse;
    setValue(0);
    playTo(m_durationMs);
}

// The builder runs at most once, and an empty result is kept too. The reference points into the
// info, which must outlive its use.
const QList<AnimationEffect> &AnimationInfo::getEffects()
{
    if (!effects)
        effects = effectsBuilder ? effectsBuilder() : QList<AnimationEffect>();
    return *effects;
}

// QTransform products apply from left to right: the centre moves to the origin, the tilt acts,
// then it moves back, so the centre stays fixed. The perspective term makes the divisor depend on
// depth. For a box 200 wide tilted by pi/6 about the vertical axis, the edges at 100 and -100 get
// divisors 0.95 and 1.05 and land near 91 and -82. Zero angles give the identity, which
// followRest() relies on.
QTransform tiltTransform(QPointF angles, QSizeF size)
{
    QMatrix4x4 tilt;
    tilt(3, 2) = 0.001;
    tilt.rotate(float(qRadiansToDegrees(angles.x())), 1, 0, 0);
    tilt.rotate(float(qRadiansToDegrees(angles.y())), 0, 1, 0);
    const QPointF centre(size.width() / 2, size.height() / 2);
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * tilt.toTransform()
           * QTransform::fromTranslate(centre.x(), centre.y());
}

// Paints the child through the current opacity and transform; only the transform is
// rebuilt on each tick, never the child.
class EffectsView::Painter : public QGraphicsEffect
{
public:
    explicit Painter(EffectsView *view)
        : m_view(view)
    {
    }

protected:
    // Opacity and transform are combined with what the painter already carries, not put in its
    // place, so the child keeps its position in the window and save() and restore() keep the
    // change local.
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * m_view->opacity());
        painter->setTransform(m_view->currentTransform(), true);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    EffectsView *m_view;
};

EffectsView::EffectsView(QWidget *child, QList<AnimationEffect> effects, AnimationController *controller,
                         QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_effects(std::move(effects))
    , m_controller(controller)
    , m_painter(new Painter(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The child owns the effect from here on, so m_painter is valid only as long as the child
    // lives.
    child->setGraphicsEffect(m_painter);
    // The play lasts until the latest effect ends: one of 600 ms and another of 600 ms after a
    // delay of 200 give 800.
    int total = 0;
    for (const AnimationEffect &effect : m_effects)
        total = std::max(total, effect.delayMs + effect.durationMs);
    if (m_controller) {
        m_controller->setDurationMs(total);
        connect(m_controller, &AnimationController::valueChanged, this, [this] {
            followRest();
            m_painter->update();
        });
        // A play that ends at rest has dropped the effect's offscreen picture.
        connect(m_controller, &AnimationController::completed, this, [this] {
            if (!m_painter->isEnabled())
                releaseFreedHeapSoon();
        });
    }
    followRest();
}

void EffectsView::followRest()
{
    // At rest (fully opaque, untransformed) the child paints itself: the effect would
    // render it into an offscreen pixmap at every paint and keep that pixmap.
    m_painter->setEnabled(opacity() < 1 || !currentTransform().isIdentity());
}

// Holds the start value until the delay has passed and the end value afterwards. With a delay of
// 200 and a duration of 600, time 350 gives progress 0.25, which the default curve turns into
// 0.125. A duration of 0 jumps at the delay and avoids the division. Without a controller the time
// stays 0.
QPointF EffectsView::valueOf(const AnimationEffect &effect) const
{
    const double now = m_controller ? m_controller->valueMs() : 0;
    const double local = effect.durationMs > 0 ? std::clamp((now - effect.delayMs) / effect.durationMs, 0.0, 1.0)
                                               : (now >= effect.delayMs ? 1.0 : 0.0);
    const double t = effect.curve.valueForProgress(local);
    return effect.begin + (effect.end - effect.begin) * t;
}

double EffectsView::opacity() const
{
    double opacity = 1;
    for (const AnimationEffect &effect : m_effects) {
        // A curve may overshoot its ends, hence the clamp. Several fades multiply: two at 0.5 give
        // 0.25.
        if (effect.kind == AnimationEffect::Kind::Fade)
            opacity *= std::clamp(valueOf(effect).x(), 0.0, 1.0);
    }
    return opacity;
}

// Effects apply in list order, so the order matters: a scale of 0.5 followed by a move of 10
// shifts by 10, while the move followed by the scale shifts by 5. The centre comes from the
// child's present size, so a resize during a play is taken into account.
QTransform EffectsView::currentTransform() const
{
    QTransform transform;
    const QSizeF size = m_child->size();
    const QPointF centre(size.width() / 2, size.height() / 2);
    for (const AnimationEffect &effect : m_effects) {
        const QPointF value = valueOf(effect);
        switch (effect.kind) {
        case AnimationEffect::Kind::Fade:
            break;
        case AnimationEffect::Kind::Scale:
            transform *= QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(value.x(), value.x())
                         * QTransform::fromTranslate(centre.x(), centre.y());
            break;
        case AnimationEffect::Kind::Move:
            transform *= QTransform::fromTranslate(value.x(), value.y());
            break;
        case AnimationEffect::Kind::Tilt:
            transform *= tiltTransform(value, size);
            break;
        }
    }
    return transform;
}

void EffectsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding and showing the view again does not replay its animation.
    if (!m_shown) {
        m_shown = true;
        emit firstShown();
    }
}

void createAnimation(AnimationInfo &info, QObject *state)
{
    info.controller = new AnimationController(state);
}

void setupAnimations(const QList<AnimationInfo *> &infos, QObject *state)
{
    for (AnimationInfo *info : infos)
        createAnimation(*info, state);
}

QWidget *animateOnPageLoad(QWidget *view, AnimationInfo &info)
{
    // The wrapper's own controller: the page-load play belongs to the view alone.
    auto *controller = new AnimationController;
    auto *effects = new EffectsView(view, info.getEffects(), controller, view->parentWidget());
    // Copied so that the handlers below do not refer to the info, which may be gone by the time
    // the view is first shown.
    const bool loop = info.loop;
    const bool reverse = info.reverse;
    controller->setParent(effects);
    QObject::connect(effects, &EffectsView::firstShown, controller, [controller, loop, reverse] {
        if (loop)
            controller->repeat(reverse);
        else
            controller->forward(0);
    });
    if (!loop && reverse) {
        QObject::connect(controller, &AnimationController::completed, controller, [controller](bool forward) {
            if (forward)
                controller->reverse();
        });
    }
    return effects;
}

// createAnimation() has to run first: the view takes the controller the info holds now, and with
// none it stays at its start values. An unwrapped view does not follow the controller.
QWidget *animateOnActionTrigger(QWidget *view, AnimationInfo &info)
{
    if (!info.applyInitialState)
        return view;
    return new EffectsView(view, info.getEffects(), info.controller, view->parentWidget());
}
