#pragma once

#include "components/history_card/history_card_widget.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <functional>
#include <vector>

// The chat list. Every card has the same height, so the scroll range is the row count
// times the row pitch and only the cards in view, plus one screen either way, exist as
// widgets and have card models; they are rebound to other chats as the list scrolls. A card whose export
// or Open Chat is still running keeps its chat (hidden when out of view) until the
// action ends.
class HistoryList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kGap = 5;
    static constexpr int kPitch = HistoryCard::kHeight + kGap;

    // A listed chat: its id, and its row, read for a card only when one shows it (reading
    // dates for 10,000 rows at each keystroke would cost more than the query).
    struct Entry
    {
        qint64 id;
        GetAllChatsRow row;
    };
    // The card model of a chat. Asked for the chats of the placed cards (and of a busy
    // card) each time the cards are placed, so only those chats hold a model.
    using ModelProvider = std::function<HistoryCardModel *(qint64 chatId)>;

    explicit HistoryList(QWidget *parent = nullptr);
    void setModelProvider(ModelProvider provider) { m_modelFor = std::move(provider); }

    // Shows these chats in this order and rebinds the cards in view.
    void setEntries(QList<Entry> entries);
    qsizetype count() const { return m_entries.size(); }
    const QList<Entry> &entries() const { return m_entries; }
    // The cards placed in view, top to bottom.
    QList<HistoryCard *> shownCards() const;
    qsizetype cardWidgetCount() const { return qsizetype(m_cards.size()); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    void placeCards(bool rebindAll);

    QList<Entry> m_entries;
    QHash<qint64, qsizetype> m_rowOfChat;
    std::vector<HistoryCard *> m_cards;
    ModelProvider m_modelFor;
};
