#include "bottom_sheet_panel.h"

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

QCoro::Task<void> BottomSheetPanel::saveOnceThenClose(std::function<QCoro::Task<void>()> store)
{
    if (m_saving)
        co_return;
    m_saving = true;
    const QPointer<BottomSheetPanel> self(this);
    co_await store();
    if (self)
        self->close(1);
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
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}
