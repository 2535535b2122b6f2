#include "components/tap_area/tap_area.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

TapArea::TapArea(QWidget *content, QWidget *parent)
    : QAbstractButton(parent)
    , m_content(content)
{
    content->setParent(this);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(content->sizePolicy());
}

QSize TapArea::sizeHint() const
{
    return m_content->sizeHint();
}

void TapArea::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TapArea::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_content->setGeometry(rect());
}
