#include "history_list.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>

HistoryList::HistoryList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setAutoFillBackground(false);
}

void HistoryList::setEntries(QList<Entry> entries)
{
    m_entries = std::move(entries);
    m_rowOfChat.clear();
    m_rowOfChat.reserve(m_entries.size());
    for (qsizetype row = 0; row < m_entries.size(); ++row)
        m_rowOfChat.insert(m_entries.at(row).id, row);
    updateScrollRange();
    placeCards(true);
}

QList<HistoryCard *> HistoryList::shownCards() const
{
    QList<HistoryCard *> shown;
    for (HistoryCard *card : m_cards)
        if (card->isVisibleTo(viewport()))
            shown.append(card);
    std::sort(shown.begin(), shown.end(), [](HistoryCard *a, HistoryCard *b) { return a->y() < b->y(); });
    return shown;
}

void HistoryList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    placeCards(false);
}

void HistoryList::scrollContentsBy(int, int)
{
    placeCards(false);
}

void HistoryList::updateScrollRange()
{
    const qint64 content = m_entries.isEmpty() ? 0 : qint64(m_entries.size()) * kPitch - kGap;
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(content - page, 0, INT_MAX)));
}

void HistoryList::placeCards(bool rebindAll)
{
    const int top = verticalScrollBar()->value();
    const int page = qMax(1, viewport()->height());
    const qsizetype first = qMax<qint64>(0, (qint64(top) - page) / kPitch);
    const qsizetype last = qMin<qint64>(m_entries.size() - 1, (qint64(top) + 2 * page) / kPitch);

    std::vector<HistoryCard *> byRow(size_t(qMax<qsizetype>(0, last - first + 1)), nullptr);
    std::vector<HistoryCard *> free;
    for (HistoryCard *card : m_cards) {
        const qsizetype row = m_rowOfChat.value(card->chat().id, -1);
        if (row >= first && row <= last && !byRow[size_t(row - first)]) {
            byRow[size_t(row - first)] = card;
        } else if (card->isBusy()) {
            card->hide(); // keeps its chat, and its chat its model, until its action ends
            if (m_modelFor)
                m_modelFor(card->chat().id);
        } else {
            card->hide();
            free.push_back(card);
        }
    }
    const int width = viewport()->width();
    for (qsizetype row = first; row <= last; ++row) {
        HistoryCard *&card = byRow[size_t(row - first)];
        const bool fresh = !card;
        if (fresh) {
            if (!free.empty()) {
                card = free.back();
                free.pop_back();
            } else {
                card = new HistoryCard(viewport());
                m_cards.push_back(card);
            }
        }
        card->setGeometry(0, int(row * kPitch - top), width, HistoryCard::kHeight);
        const Entry &entry = m_entries.at(row);
        HistoryCardModel *model = m_modelFor ? m_modelFor(entry.id) : nullptr;
        if (fresh || rebindAll)
            card->bind(HistoryChat::fromRow(entry.row).value_or(HistoryChat{.id = entry.id}), model);
        card->show();
    }
}
