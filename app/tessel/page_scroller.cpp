#include "page_scroller.h"

#include "scroll_into_view.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

PageScroller::PageScroller(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *focused) {
        if (focused && widget() && widget()->isAncestorOf(focused))
            scrollIntoView(this, focused);
    });
}

PageScroller::~PageScroller()
{
    // What it holds may give the focus up while it goes, when this is no longer a
    // PageScroller.
    disconnect(m_focusWatch);
}

QSize PageScroller::minimumSizeHint() const
{
    const QSize least = QScrollArea::minimumSizeHint();
    if (!widget())
        return least;
    const QSize held = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
    const int frame = 2 * frameWidth();
    return {held.width() + verticalScrollBar()->sizeHint().width() + frame,
            std::max(least.height(), std::min(held.height(), leastViewHeight) + frame)};
}

bool PageScroller::focusNextPrevChild(bool next)
{
    // Past the toolkit's scroll area, whose own bringing into view misreads a
    // right-to-left area; the focus watch brings the control into view.
    return QWidget::focusNextPrevChild(next);
}

bool PageScroller::viewportEvent(QEvent *event)
{
    // What it holds asks for another size: the page's layout measures this area again.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}
