#pragma once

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
    QColor m_on = QColor(0x1F, 0xA3, 0x1C);
    QColor m_off = QColor(0x9E, 0xA6, 0xB2);
    QColor m_knob = Qt::white;
};
