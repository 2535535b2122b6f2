#pragma once

#include <QColor>
#include <QWidget>

// The 8 px pill at the top of an answer pane; its colour tells the pane's state and its
// opacity pulses while the pane is shown.
class PaneStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit PaneStatusBar(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    double m_opacity = 1.0;
};
