#include "pane_status_bar.h"

#include "tessel/tessel_theme.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QList>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

constexpr double kFaintest = 0.235;
constexpr qint64 kPulseHalfMs = 940;
// A pulse this slow looks smooth at 16 frames a second; a frame for every bar at the
// display's rate kept the interface thread busy while the panes only waited.
constexpr int kPulseFrameMs = 60;
constexpr double kLeastVisibleChange = 0.01;

} // namespace

// The one clock of every pulsing bar.
class PulseClock : public QObject
{
public:
    static PulseClock &instance()
    {
        static auto *clock = new PulseClock; // lives as long as the application's objects
        return *clock;
    }

    qint64 nowMs() const { return m_elapsed.elapsed(); }
    bool isRunning() const { return m_timer.isActive(); }

    void add(PaneStatusBar *bar)
    {
        if (!m_bars.contains(bar))
            m_bars.append(bar);
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(PaneStatusBar *bar)
    {
        m_bars.removeOne(bar);
        if (m_bars.isEmpty())
            m_timer.stop();
    }

private:
    PulseClock()
    {
        m_elapsed.start();
        m_timer.setInterval(kPulseFrameMs);
        connect(&m_timer, &QTimer::timeout, this, &PulseClock::tick);
    }

    void tick()
    {
        const qint64 now = nowMs();
        for (PaneStatusBar *bar : std::as_const(m_bars)) {
            // A bar scrolled out of view waits: it takes its opacity at the next tick in view.
            if (!bar->isVisible() || bar->visibleRegion().isEmpty())
                continue;
            // Near either end the pulse barely moves: no frame for a change no eye sees.
            const double opacity = PaneStatusBar::pulseOpacityAt(now - bar->m_pulseStartMs);
            if (std::abs(opacity - bar->opacity()) >= kLeastVisibleChange)
                bar->setOpacity(opacity);
        }
    }

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    QList<PaneStatusBar *> m_bars;
};

PaneStatusBar::PaneStatusBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar paints the pane's colour around its pill itself, so that a frame of the pulse
    // repaints the bar alone and not the pane beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PaneStatusBar::~PaneStatusBar()
{
    if (isPulsing())
        PulseClock::instance().remove(this);
}

void PaneStatusBar::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_pill = QPixmap();
    update();
}

void PaneStatusBar::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void PaneStatusBar::startPulse()
{
    m_pulseStartMs = PulseClock::instance().nowMs();
    setOpacity(kFaintest);
    PulseClock::instance().add(this);
}

double PaneStatusBar::pulseOpacityAt(qint64 elapsedMs)
{
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    const qint64 inCycle = std::max<qint64>(elapsedMs, 0) % (2 * kPulseHalfMs);
    const qint64 rising = inCycle < kPulseHalfMs ? inCycle : 2 * kPulseHalfMs - inCycle;
    return kFaintest + (1.0 - kFaintest) * curve.valueForProgress(double(rising) / kPulseHalfMs);
}

bool PaneStatusBar::pulseClockRunning()
{
    return PulseClock::instance().isRunning();
}

void PaneStatusBar::paintEvent(QPaintEvent *)
{
    // An antialiased rounded outline is costly to draw: the pill is drawn once into a
    // pixmap and each frame of the pulse only blends that pixmap.
    const qreal ratio = devicePixelRatioF();
    if (m_pill.isNull() || m_pill.deviceIndependentSize() != QSizeF(size()) || m_pill.devicePixelRatio() != ratio) {
        m_pill = QPixmap((QSizeF(size()) * ratio).toSize());
        m_pill.setDevicePixelRatio(ratio);
        m_pill.fill(Qt::transparent);
        QPainter pill(&m_pill);
        pill.setRenderHint(QPainter::Antialiasing);
        pill.setPen(QPen(TesselTheme::paneStatusRim(), 0.5));
        pill.setBrush(m_color);
        const QRectF shape = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        pill.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_pill);
}
