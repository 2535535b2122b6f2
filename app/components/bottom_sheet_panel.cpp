/*
 * Paints the ground of a bottom sheet, keeps mouse presses and releases from going on to its
 * parents, and closes the surrounding overlay with a result. saveOnceThenClose() awaits a store
 * action and remembers success in m_closed, which turns later calls into no-ops.
 */
#include "bottom_sheet_panel.h"

#include "components/action_feedback.h"
#include "tessel/modal_overlay.h"
#include "tessel/tessel_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr qreal kCornerRadius = 24;
} // namespace

BottomSheetPanel::BottomSheetPanel(QWidget *parent) : QWidget(parent)
{
}

void BottomSheetPanel::close(int result)
{
    if (ModalOverlay *overlay = ModalOverlay::of(this))
        overlay->done(result);
}

QCoro::Task<void> BottomSheetPanel::saveOnceThenClose(std::function<QCoro::Task<ActionResult>()> store)
{
    if (m_closed)
        co_return;
    // The sheet may be deleted while the save is awaited. The guarded pointer is null then, and
    // m_closed is not touched.
    const QPointer<QWidget> self(this);
    const bool closed = co_await saveThenClose(self, store);
    if (self && closed)
        static_cast<BottomSheetPanel *>(self.data())->m_closed = true;
}

void BottomSheetPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    const QRectF area(rect());
    ground.addRoundedRect(area, kCornerRadius, kCornerRadius);
    ground.addRect(area.adjusted(0, kCornerRadius, 0, 0)); // square bottom corners
    painter.fillPath(ground.simplified(), TesselTheme::of(this).secondaryBackground());
}

void BottomSheetPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void BottomSheetPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A field that takes the click itself keeps its focus, because the release does not arrive
    // here.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}
