#pragma once

#include "ts_look.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// The one indeterminate circular progress spinner of the application: an arc that turns
// while the spinner is visible (still when animations are switched off). Square, of the
// given side; drawn in its colour (the theme's primary colour until one is set).
class TsSpinner : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit TsSpinner(int side, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const;
    int side() const { return m_side; }

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyLook() override;

    int m_side;
    QColor m_color;
    QVariantAnimation m_turn;
};
