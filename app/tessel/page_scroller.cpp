#include "page_scroller.h"

#include "scroll_into_view.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

namespace {

// The least size a layout gives the widget: the least it was set to, else its hint.
QSize leastSizeOf(const QWidget *widget)
{
    const QSize set = widget->minimumSize();
    const QSize hint = widget->minimumSizeHint();
    return {set.width() > 0 ? set.width() : hint.width(), set.height() > 0 ? set.height() : hint.height()};
}

} // namespace

PageScroller::PageScroller(QWidget *content, QWidget *parent, Qt::Orientations holds)
    : QScrollArea(parent)
    , m_holds(holds)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *focused) { bringFocusIntoView(focused); });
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
    const QSize held = leastSizeOf(widget());
    const int frame = 2 * frameWidth();
    const int width = m_holds & Qt::Horizontal
        ? held.width() + (m_holds & Qt::Vertical ? 0 : verticalScrollBar()->sizeHint().width())
        : least.width();
    const int height = m_holds & Qt::Vertical ? held.height() : std::min(held.height(), leastViewHeight);
    return {std::max(least.width(), width + frame), std::max(least.height(), height + frame)};
}

void PageScroller::bringFocusIntoView(QWidget *focused)
{
    if (!focused || !widget() || !widget()->isAncestorOf(focused))
        return;
    // The innermost scroller around the control brings it into view in every one, from
    // the inside out.
    for (QWidget *holder = focused->parentWidget(); holder != this; holder = holder->parentWidget()) {
        if (dynamic_cast<PageScroller *>(holder))
            return;
    }
    scrollIntoViewWithin(focused);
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
