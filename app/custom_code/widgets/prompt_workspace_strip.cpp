#include "prompt_workspace_strip.h"

#include "app_state.h"
#include "custom_code/widgets/pane_inputs.h"
#include "custom_code/widgets/prompt_window.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {

constexpr int kEndPadding = 8;
constexpr int kGap = 12;
constexpr int kVisiblePanes = 3;
constexpr double kMinPaneWidth = 325;
constexpr double kUnboundedFallback = 640;

} // namespace

PromptWorkspaceStrip::PromptWorkspaceStrip(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_row = new QWidget;
    m_scroll->setWidget(m_row);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PromptWorkspaceStrip::buildPanesInView);
    setVisible(false); // no panes: nothing shown, no space taken
}

double PromptWorkspaceStrip::paneWidthFor(std::optional<double> availableWidth, int paneCount)
{
    if (!availableWidth || !std::isfinite(*availableWidth)) {
        const double stored = TsAppState::instance().paneWidth;
        return stored >= kMinPaneWidth ? stored : kUnboundedFallback;
    }
    const int visible = qBound(1, paneCount, kVisiblePanes);
    return qMax((*availableWidth - 2 * kEndPadding - kGap * (visible - 1)) / visible, kMinPaneWidth);
}

void PromptWorkspaceStrip::setPanes(const QList<QJsonObject> &panes)
{
    std::vector<Slot> previous = std::move(m_slots);
    m_slots.clear();
    m_slots.reserve(panes.size());
    for (int i = 0; i < panes.size(); ++i) {
        Slot slot;
        slot.pane = panes.at(i);
        // A pane map that did not change keeps its key and needs no second reading.
        const bool unchanged = i < int(previous.size()) && previous[i].pane == slot.pane;
        slot.key = unchanged ? previous[i].key : QStringLiteral("pw_") + PaneInputs::fromPane(slot.pane).model;
        if (i < int(previous.size()) && previous[i].key == slot.key) {
            // Same model at the same place: the pane and its state stay.
            slot.box = previous[i].box;
            slot.window = previous[i].window;
            slot.shown = previous[i].shown && unchanged;
            previous[i].box = nullptr;
        }
        if (!slot.box)
            slot.box = new QWidget(m_row);
        m_slots.push_back(std::move(slot));
    }
    for (Slot &gone : previous)
        delete gone.box; // takes its pane and the pane's model with it
    setVisible(!m_slots.empty());
    layOutRow();
}

PromptWindow *PromptWorkspaceStrip::paneAt(int index) const
{
    return index >= 0 && index < int(m_slots.size()) ? m_slots[index].window.data() : nullptr;
}

QString PromptWorkspaceStrip::keyAt(int index) const
{
    return index >= 0 && index < int(m_slots.size()) ? m_slots[index].key : QString();
}

QSize PromptWorkspaceStrip::sizeHint() const
{
    return m_slots.empty() ? QSize(0, 0) : QWidget::sizeHint();
}

void PromptWorkspaceStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutRow();
}

void PromptWorkspaceStrip::layOutRow()
{
    const int count = int(m_slots.size());
    const int paneWidth = int(std::floor(paneWidthFor(double(width()), count)));
    if (paneWidth != m_paneWidth) {
        for (Slot &slot : m_slots)
            slot.shown = false;
        m_paneWidth = paneWidth;
    }
    const int height = m_scroll->viewport()->height();
    const int rowWidth = count == 0 ? 0 : 2 * kEndPadding + count * m_paneWidth + (count - 1) * kGap;
    m_row->resize(rowWidth, height);
    const bool rightToLeft = isRightToLeft();
    for (int i = 0; i < count; ++i) {
        const int x = kEndPadding + i * (m_paneWidth + kGap);
        m_slots[i].box->setGeometry(rightToLeft ? rowWidth - x - m_paneWidth : x, 0, m_paneWidth, height);
    }
    buildPanesInView();
}

void PromptWorkspaceStrip::buildPanesInView()
{
    // The panes in view and one pane's width either side of it are built. The row's
    // position in the viewport says what is in view, in either reading direction.
    // Only the panes in view are shown: a hidden pane does no work for a switch of theme
    // or language (it lays out its answer again) until it comes into view.
    const int viewLeft = -m_row->x();
    const int viewRight = viewLeft + m_scroll->viewport()->width();
    const int left = viewLeft - m_paneWidth;
    const int right = viewRight + m_paneWidth;
    for (Slot &slot : m_slots) {
        const QRect box = slot.box->geometry();
        slot.box->setVisible(box.right() >= viewLeft && box.left() < viewRight);
        if (slot.window) {
            if (!slot.shown)
                slot.window->setInputs(PaneInputs::fromPane(slot.pane), m_paneWidth);
            slot.shown = true;
            slot.window->setFixedHeight(box.height());
            continue;
        }
        if (box.right() < left || box.left() > right)
            continue;
        slot.window = new PromptWindow(PaneInputs::fromPane(slot.pane), m_paneWidth, slot.box);
        slot.shown = true;
        slot.window->setGeometry(0, 0, m_paneWidth, box.height());
        slot.window->setFixedHeight(box.height());
        slot.window->show();
    }
}
