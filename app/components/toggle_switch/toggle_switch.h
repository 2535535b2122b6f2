#pragma once

#include "tessel/tessel_theme.h"

#include <QCheckBox>

// An on/off switch: a rounded track with a round knob, at the end side while on. It is a
// check box underneath, so keyboard, accessibility and signals are the check box's.
class ToggleSwitch : public QCheckBox
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    void setColors(const QColor &on, const QColor &off, const QColor &knob);
    QSize sizeHint() const override { return {44, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

private:
    QColor m_on = TesselTheme::switchOn();
    QColor m_off = TesselTheme::switchOff();
    QColor m_knob = Qt::white;
};
