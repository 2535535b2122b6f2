/*
 * Breaks the tiles into lines and centres them, with arrange doing both the measuring and the
 * placing. heightForWidth only asks it for the height, while a resize or a turn of the reading
 * direction lets it move the tiles. Both go by the tiles' size hints, so the measured lines are
 * the placed ones.
 */
#include "pages/multi_prompt_workspace/tile_flow.h"

#include <QEvent>

namespace {
constexpr int kGap = 12;
constexpr int kLineGap = 10;
constexpr int kMinimumHeight = 70;
} // namespace

TileFlow::TileFlow(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileFlow::addTile(QWidget *tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    updateGeometry();
}

int TileFlow::arrange(int width, bool apply) const
{
    QList<QList<QWidget *>> lines(1);
    int lineWidth = 0;
    for (QWidget *tile : m_tiles) {
        const int w = tile->sizeHint().width();
        // An empty line takes a tile untested, so one wider than the widget still gets a place. At
        // width 130, two tiles of 55 fit (55 + 12 + 55 = 122); a third would need 189 and starts a
        // new line.
        if (!lines.last().isEmpty() && lineWidth + kGap + w > width) {
            lines.append(QList<QWidget *>());
            lineWidth = 0;
        }
        lineWidth += (lines.last().isEmpty() ? 0 : kGap) + w;
        lines.last().append(tile);
    }
    int y = 0;
    int used = 0;
    for (const QList<QWidget *> &line : lines) {
        int total = 0;
        int height = 0;
        for (QWidget *tile : line) {
            total += (total ? kGap : 0) + tile->sizeHint().width();
            height = std::max(height, tile->sizeHint().height());
        }
        int x = std::max(0, (width - total) / 2);
        for (QWidget *tile : line) {
            const QSize size = tile->sizeHint();
            if (apply) {
                // x counts from the reading start and is mirrored for right to left: with width
                // 130, x 4 and a tile of 55, left is 71.
                const int left = isRightToLeft() ? width - x - size.width() : x;
                tile->setGeometry(left, y, size.width(), size.height());
            }
            x += size.width() + kGap;
        }
        // Leaves out the gap below the last line.
        used = y + height;
        y += height + kLineGap;
    }
    return std::max(kMinimumHeight, used);
}

int TileFlow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize TileFlow::sizeHint() const
{
    // Room for sixteen tiles of 55 with their gaps: 16 * 67 = 1072.
    return {16 * (55 + kGap), kMinimumHeight};
}

QSize TileFlow::minimumSizeHint() const
{
    return {55, kMinimumHeight};
}

void TileFlow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A switch of language turns the reading direction: the first tile goes to the other side.
    if (event->type() == QEvent::LayoutDirectionChange)
        arrange(width(), true);
}

void TileFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int needed = arrange(width(), true);
    if (needed != height())
        setMinimumHeight(needed);
}
