#include "giving_column.h"

#include <QWidget>

#include <algorithm>

namespace {

// A giving part of the column: its least height is its widget's least, whatever the
// width; while the column places its parts, its height may be capped below its full one.
class GivingItem final : public QWidgetItem
{
public:
    using QWidgetItem::QWidgetItem;

    int heightForWidth(int width) const override
    {
        const int full = QWidgetItem::heightForWidth(width);
        return m_cap < 0 ? full : std::min(full, std::max(m_cap, leastHeight()));
    }
    int minimumHeightForWidth(int) const override { return leastHeight(); }

    int fullHeightForWidth(int width) const { return QWidgetItem::heightForWidth(width); }
    int leastHeight() const { return minimumSize().height(); }
    void setCap(int cap) { m_cap = cap; }

private:
    int m_cap = -1;
};

} // namespace

GivingColumn::GivingColumn(QWidget *parent) : QVBoxLayout(parent)
{
}

void GivingColumn::addGivingWidget(QWidget *widget, int stretch)
{
    addChildWidget(widget);
    insertItem(-1, new GivingItem(widget));
    setStretch(count() - 1, stretch);
}

void GivingColumn::setGeometry(const QRect &rect)
{
    QList<GivingItem *> giving;
    for (int i = 0; i < count(); ++i) {
        if (auto *item = dynamic_cast<GivingItem *>(itemAt(i)); item && item->hasHeightForWidth())
            giving.append(item);
    }
    // A box layout gives every part with a height for its width at least that height,
    // and takes what the column lacks from the largest parts first, a title as well as
    // a text: the giving parts are capped first, in their order, so that the others fit.
    int lacking = giving.isEmpty() ? 0 : heightForWidth(rect.width()) - rect.height();
    const QMargins margins = contentsMargins();
    const int innerWidth = rect.width() - margins.left() - margins.right();
    for (GivingItem *item : std::as_const(giving)) {
        const int width = std::clamp(innerWidth, item->minimumSize().width(),
                                     std::max(item->minimumSize().width(), item->maximumSize().width()));
        const int full = item->fullHeightForWidth(width);
        const int given = std::clamp(lacking, 0, std::max(0, full - item->leastHeight()));
        item->setCap(full - given);
        lacking -= given;
    }
    QVBoxLayout::setGeometry(rect);
    for (GivingItem *item : std::as_const(giving))
        item->setCap(-1);
}
