#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// The 8 px pill at the top of an answer pane; its colour tells the pane's state and its
// opacity pulses while the pane is shown, from 0.235 to 1.0 and back, 940 ms each way.
// Every bar's pulse moves on one shared low-rate clock, which repaints only the bars
// that are shown and stops when no bar pulses.
class PaneStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit PaneStatusBar(QWidget *parent = nullptr);
    ~PaneStatusBar() override;

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    // Starts the pulse, from its faintest, at this moment.
    void startPulse();
    bool isPulsing() const { return m_pulseStartMs >= 0; }
    // The opacity of a pulse the given time after its start.
    static double pulseOpacityAt(qint64 elapsedMs);
    // Whether the shared clock runs (some bar pulses).
    static bool pulseClockRunning();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class PulseClock;
    QColor m_color;
    double m_opacity = 1.0;
    qint64 m_pulseStartMs = -1;
    QPixmap m_pill; // the pill at full opacity, drawn again only when its colour or size changes
};
