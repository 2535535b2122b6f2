/*
 * Paints a label's text in white over an antialiased ellipse as large as the widget; the fixed
 * square size makes that ellipse a circle, and the text is drawn here from the label's own text
 * and font.
 */
#include "initials_badge.h"

#include <QPainter>

InitialsBadge::InitialsBadge(int size, QWidget *parent) : TsLabel(parent)
{
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
}

void InitialsBadge::setLook(const QColor &fill, const QFont &font)
{
    m_fill = fill;
    setFont(font);
    update();
}

void InitialsBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
