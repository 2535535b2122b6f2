#include "ts_focus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

const char *const kKeyboardFocus = "_tsKeyboardFocus";

// Notes on each widget that takes the focus how it came: a window coming back keeps
// what was noted before.
class FocusReasonWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason)
                watched->setProperty(kKeyboardFocus,
                                     reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                                         || reason == Qt::ShortcutFocusReason);
        }
        return false;
    }
};

void watchFocusReasons()
{
    static QPointer<FocusReasonWatch> watch;
    if (watch || !QCoreApplication::instance())
        return;
    watch = new FocusReasonWatch;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

} // namespace

// From the start of the application, so that no focus change goes unnoted.
Q_COREAPP_STARTUP_FUNCTION(watchFocusReasons)

bool showsFocusFrame(const QWidget *widget)
{
    watchFocusReasons();
    return widget->hasFocus() && widget->property(kKeyboardFocus).toBool();
}

void paintFocusFrame(QPainter &painter, const QWidget *widget, const QRectF &box, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(widget->palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}
