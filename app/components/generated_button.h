#pragma once

#include "tessel/tessel_model.h"
#include "tessel/tessel_theme.h"

#include <QMargins>
#include <QWidget>

// The shared drawing of the generated buttons: a box with a fill, an optional border
// and a one-line label centred and cut at the box's edge (no ellipsis). The components
// handle no tap themselves: the parent connects clicked(), which a click or Space/Enter
// emits; no hover, pressed or focus look is drawn.
class GeneratedButton : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QColor fill;
        QColor labelColor;
        QColor border;
        int borderWidth = 0;
        QMargins insets;     // at start, top, end, bottom
        int cornerRadius = 0;
        std::optional<QSize> fixedSize{}; // the chips' 100 x 30
        std::optional<int> labelPixelSize{};
    };

    QString label() const { return m_label; }
    // The look in the theme of the moment.
    virtual Look look() const = 0;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    GeneratedButton(QString label, QWidget *parent);
    // A new label (the same button in another language).
    void setLabel(const QString &label);
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont labelFont(const Look &look) const;

    QString m_label;
};

// The design-system button (Button2..Button5): fill, label colour and border by
// variant ("primary" when empty), insets and corners by size ("large" when empty).
class DesignSystemButton : public GeneratedButton
{
    Q_OBJECT
public:
    static Look lookFor(const TesselTheme &theme, const QString &variant, const QString &size);
    Look look() const override;

protected:
    DesignSystemButton(QString label, QString variant, QString size, std::optional<int> labelPixelSize,
                       QWidget *parent);

private:
    QString m_variant;
    QString m_size;
    std::optional<int> m_labelPixelSize;
};

// The 100 x 30 chip (Button, ButtonCopy): square corners, an `alternate` border of 1,
// the label ("$145/mo" when empty) centred.
class ChipButton : public GeneratedButton
{
    Q_OBJECT
protected:
    ChipButton(const QString &label, QWidget *parent);
    static Look chipLook(const QColor &fill, const QColor &labelColor, const TesselTheme &theme);
};
