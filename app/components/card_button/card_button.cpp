/*
 * Paints a rounded, bordered box that acts as one button, with its size taken from the layout the
 * owner puts on it. Without a layout the size hints fall back to those of QAbstractButton.
 */
#include "card_button.h"

#include "tessel/ts_focus.h"

#include <QLayout>
#include <QPainter>

namespace {
constexpr qreal kRadius = 12;
}

CardButton::CardButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets both the Tab key and a click focus the card.
    setFocusPolicy(Qt::StrongFocus);
}

void CardButton::setColors(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

QSize CardButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize CardButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void CardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (showsFocusFrame(this)) {
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel pen covers the band from 1 to 3 pixels inside the edge, right next to the
        // border. The radius shrinks by the same 2, to 10, so both curves stay parallel.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
    }
}
