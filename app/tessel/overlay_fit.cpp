#include "overlay_fit.h"

#include "fitting_scroll_area.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The room a centred dialog leaves between itself and each edge of a window that has it.
constexpr int kDialogInset = 16;

// The least size the content can be given.
QSize leastSize(const QWidget *content)
{
    return content->minimumSizeHint().expandedTo(content->minimumSize()).expandedTo(QSize(0, 0));
}

// The height the content needs at the width, every part at its full height: a text that
// wraps takes more lines when the content is narrower than it would choose.
int fullHeightAt(const QWidget *content, int width)
{
    return std::max(heightAtWidth(content, width), leastSize(content).height());
}

// The least height the content can be given at the width: a layout that knows its
// least height for a width counts its giving parts at their least and the others (a
// title, the buttons) at the height their lines need.
int leastHeightAt(const QWidget *content, int width)
{
    int least = leastSize(content).height();
    if (const QLayout *layout = content->layout(); layout && layout->hasHeightForWidth())
        least = std::max(least, layout->totalMinimumHeightForWidth(width));
    return std::min(least, fullHeightAt(content, width));
}

} // namespace

OverlayFit fitOverlay(const QWidget *content, QSize window, bool bottomSheet, int barExtent)
{
    const QSize least = leastSize(content);
    // The widest and the highest the card may be, and the width it asks for.
    int widest = window.width();
    int highest = window.height();
    int width = widest;
    if (!bottomSheet) {
        // A window narrower than the content's least takes the margins beside it first.
        const int sideInset = std::clamp((window.width() - least.width()) / 2, 0, kDialogInset);
        widest = window.width() - 2 * sideInset;
        highest = window.height() - 2 * kDialogInset;
        const int hint = content->sizeHint().expandedTo(least).width();
        width = std::min(std::max(content->minimumWidth(), std::min(hint, content->maximumWidth())), widest);
    }
    widest = std::max(widest, 0);
    highest = std::max(highest, 0);
    width = std::max(width, 0);

    OverlayFit fit;
    int contentWidth = std::max(width, least.width());
    fit.sidewaysBar = contentWidth > width;
    int barBelow = fit.sidewaysBar ? barExtent : 0;
    int height = std::min(fullHeightAt(content, contentWidth) + barBelow, highest);
    int contentHeight = std::max(leastHeightAt(content, contentWidth), height - barBelow);
    if (contentHeight > height - barBelow) {
        // Too low even for its least: it scrolls whole, at its full height, beside a bar;
        // a dialog widens by the bar where the window has room.
        fit.upDownBar = true;
        width = std::min(width + (bottomSheet ? 0 : barExtent), widest);
        contentWidth = std::max(width - barExtent, least.width());
        fit.sidewaysBar = contentWidth > width - barExtent;
        barBelow = fit.sidewaysBar ? barExtent : 0;
        height = highest;
        contentHeight = std::max(fullHeightAt(content, contentWidth), height - barBelow);
    }
    fit.content = QSize(contentWidth, contentHeight);
    const int left = bottomSheet ? 0 : (window.width() - width) / 2;
    const int top = bottomSheet ? window.height() - height : (window.height() - height) / 2;
    fit.card = QRect(left, top, width, height);
    return fit;
}
