/*
 * Shows a long list of chats with few widgets by placing cards only for the rows near the
 * viewport. Setting the ids, resizing and scrolling all lead to placeCards, which keeps cards
 * already on the right chat, reuses idle ones and creates more when none is free. Cards are hidden
 * but not deleted here, so m_cards only grows. The scroll range has to be updated before cards are
 * placed, because placing starts from the scroll bar's value, which a new range may clamp.
 */
#include "history_list.h"

#include "custom_code/actions/stores/chats_store.h"

#include <QHash>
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

void HistoryList::setChatIds(QList<qint64> chatIds)
{
    m_chatIds = std::move(chatIds);
    // A shorter range can move the scroll bar and so run placeCards(false) through
    // scrollContentsBy. The call below still rebinds each card in reach, since a chat with an
    // unchanged id may have new contents.
    updateScrollRange();
    placeCards(true);
}

QList<HistoryCard *> HistoryList::shownCards() const
{
    QList<HistoryCard *> shown;
    // isVisibleTo tells whether a card is hidden within the viewport, not whether it is on screen,
    // so cards placed up to a page above or below count too. m_cards is in order of creation,
    // hence the sort by position.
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
    // The last row has no gap below it: three chats take three card heights and two gaps.
    const qint64 content = m_chatIds.isEmpty() ? 0 : qint64(m_chatIds.size()) * kPitch - kGap;
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(content - page, 0, INT_MAX)));
}

void HistoryList::placeCards(bool rebindAll)
{
    const int top = verticalScrollBar()->value();
    const int page = qMax(1, viewport()->height());
    // Reaches one page beyond the view on either side: with top 1000 and page 600, rows between
    // 400 and 2200 are placed. An empty list gives first 0 and last -1, so the loops over rows do
    // not run.
    const qsizetype first = qMax<qint64>(0, (qint64(top) - page) / kPitch);
    const qsizetype last = qMin<qint64>(m_chatIds.size() - 1, (qint64(top) + 2 * page) / kPitch);

    // Only the rows in reach are looked at, so a keystroke in a long list costs no more
    // here than in a short one.
    QHash<qint64, qsizetype> rowOfChat;
    for (qsizetype row = first; row <= last; ++row)
        rowOfChat.insert(m_chatIds.at(row), row);
    std::vector<HistoryCard *> byRow(size_t(qMax<qsizetype>(0, last - first + 1)), nullptr);
    std::vector<HistoryCard *> free;
    for (HistoryCard *card : m_cards) {
        const qsizetype row = rowOfChat.value(card->chat().id, -1);
        // A row goes to the first card found with its chat; another card holding the same chat is
        // hidden below.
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
        // Positions are relative to the viewport, so rows above the view get a negative y.
        card->setGeometry(0, int(row * kPitch - top), width, HistoryCard::kHeight);
        const qint64 chatId = m_chatIds.at(row);
        HistoryCardModel *model = m_modelFor ? m_modelFor(chatId) : nullptr;
        // On a scroll or resize, a card that already shows this chat is only moved; the chat is
        // read from the store just for new and reused cards.
        if (fresh || rebindAll) {
            // A chat that cannot be read still has its place; the card shows it untitled.
            std::optional<HistoryChat> chat = readHistoryChat(chatId);
            if (!chat) {
                chat.emplace();
                chat->id = chatId;
            }
            card->bind(*chat, model);
        }
        card->show();
    }
}
