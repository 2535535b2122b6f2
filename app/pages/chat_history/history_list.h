#pragma once

#include "components/history_card/history_card_widget.h"

#include <QAbstractScrollArea>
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

    // The card model of a chat. Asked for the chats of the placed cards (and of a busy
    // card) each time the cards are placed, so only those chats hold a model.
    using ModelProvider = std::function<HistoryCardModel *(qint64 chatId)>;

    explicit HistoryList(QWidget *parent = nullptr);
    void setModelProvider(ModelProvider provider) { m_modelFor = std::move(provider); }

    // Shows these chats in this order and rebinds the cards in view. A card reads its
    // chat when it is placed: reading 10,000 chats at each keystroke would cost more than
    // the query.
    void setChatIds(QList<qint64> chatIds);
    qsizetype count() const { return m_chatIds.size(); }
    const QList<qint64> &chatIds() const { return m_chatIds; }
    // The cards placed in view, top to bottom.
    QList<HistoryCard *> shownCards() const;
    qsizetype cardWidgetCount() const { return qsizetype(m_cards.size()); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    void placeCards(bool rebindAll);

    QList<qint64> m_chatIds;
    std::vector<HistoryCard *> m_cards;
    ModelProvider m_modelFor;
};
