#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// With ORVANE_EXIT_AFTER_FIRST_PAINT set, a program prints "first-paint <ms>" (time
// since its clock started) once the given window has been painted, and quits. The
// start-up benchmark times the program and a bare window this way.
class FirstPaintReporter : public QObject
{
public:
    FirstPaintReporter(const QElapsedTimer &clock, QWidget *window) : m_clock(clock), m_window(window) {}

    static bool requested() { return qEnvironmentVariableIsSet("ORVANE_EXIT_AFTER_FIRST_PAINT"); }

    // Watches every paint of the application while the reporter lives.
    void watch() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            // Runs once this paint has been finished and put on screen.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-paint %lld\n", static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &m_clock;
    QWidget *m_window;
    bool m_seen = false;
};
