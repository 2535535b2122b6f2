#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A circular progress spinner: an arc that turns while animations are on.
class TsLoadingSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit TsLoadingSpinner(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation *m_turn = nullptr;
};

// The page a route shows while the splash is up or no authentication event has come:
// a 50 x 50 spinner in the theme's primary colour, centred.
QWidget *createLoadingPage();
