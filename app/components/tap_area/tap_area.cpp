#include "components/tap_area/tap_area.h"

#include "tessel/ts_focus.h"

#include <QEvent>
#include <QPainter>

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

bool TapArea::event(QEvent *event)
{
    // The content asks for a new size (a new text, another language): the area has no
    // layout of its own, so it passes the request on to the layout it sits in.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QAbstractButton::event(event);
}

void TapArea::paintEvent(QPaintEvent *)
{
    if (!showsFocusFrame(this))
        return;
    QPainter painter(this);
    paintFocusFrame(painter, this, QRectF(rect()), 8);
}

void TapArea::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_content->setGeometry(rect());
}
