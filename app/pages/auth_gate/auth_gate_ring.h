/*
 * Declares a fixed-size widget that holds a label and an animated fraction, from which its
 * painting draws a partly filled ring.
 */
#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The gate's placeholder ring: half filled, drawn in once when first shown.
class AuthGateRing : public QWidget
{
    Q_OBJECT
public:
    explicit AuthGateRing(const QString &label, QWidget *parent = nullptr);

    double shownFraction() const { return m_fraction; }
    QString label() const { return m_label; }
    void setLabel(const QString &label);

    static constexpr int kRadius = 60;
    static constexpr int kStroke = 12;
    // A share of the full circle from 0 to 1, not a number out of 100.
    static constexpr double kPercent = 0.5;
    static constexpr int kDrawInMs = 500;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_label;
    double m_fraction = 0;
    // Set at the first show, so hiding and showing the ring again does not replay the animation.
    bool m_started = false;
    QVariantAnimation m_drawIn;
};
