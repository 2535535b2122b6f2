#include "ts_look.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

// Applies a deferred look when its widget is shown.
class TsLookCatchUp : public QObject
{
public:
    static TsLookCatchUp &instance()
    {
        static TsLookCatchUp *catchUp = new TsLookCatchUp(); // lives for the whole process
        return *catchUp;
    }

    static void apply(TsLook *look)
    {
        look->m_lookStale = false;
        look->applyLook();
    }

    static void defer(QWidget *widget, TsLook *look)
    {
        look->m_lookStale = true;
        widget->installEventFilter(&instance()); // installed once, however often deferred
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        watched->removeEventFilter(this);
        if (auto *look = dynamic_cast<TsLook *>(watched); look && look->m_lookStale)
            apply(look);
        return false;
    }
};

namespace {

int depthOf(const QWidget *widget)
{
    int depth = 0;
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        ++depth;
    return depth;
}

} // namespace

void TsLook::appearanceSwitched()
{
    struct Entry
    {
        QPointer<QWidget> widget;
        int depth;
    };
    std::vector<Entry> entries;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (dynamic_cast<TsLook *>(widget))
            entries.push_back({widget, depthOf(widget)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.depth < b.depth; });
    // A look may delete or make widgets: those made now already have the new look, and
    // those gone are passed over.
    for (const Entry &entry : entries) {
        QWidget *widget = entry.widget.data();
        if (!widget)
            continue;
        auto *look = dynamic_cast<TsLook *>(widget);
        if (widget->isVisible())
            TsLookCatchUp::apply(look);
        else
            TsLookCatchUp::defer(widget, look);
    }
}

bool TsLook::isStale(const QWidget *widget)
{
    const auto *look = dynamic_cast<const TsLook *>(widget);
    return look && look->m_lookStale;
}
