#pragma once

#include <QAbstractButton>
#include <QColor>

// A card that is one tap target as a whole: a rounded box with a 1-pixel border, its
// content laid out by the owner on top. Clicks on its texts reach the card; a child
// control that takes clicks itself (a drop-down) keeps them.
class CardButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CardButton(QWidget *parent = nullptr);

    void setColors(const QColor &fill, const QColor &border);
    QColor borderColor() const { return m_border; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
};
