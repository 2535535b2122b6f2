#pragma once

#include "custom_code/actions/stores/chats_store.h"
#include "custom_code/widgets/elided_label.h"
#include "history_card_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class TesselIconButton;
class TsButton;

// One chat of the history list, at a fixed height so that the list can place cards
// without measuring them. A card widget is reused for other chats as the list scrolls:
// bind() shows a chat with the model the list holds for it. Every action works on the
// chat and the model it was started for, never on whatever the widget shows later.
class HistoryCard : public QWidget, public TsLook
{
    Q_OBJECT
public:
    static constexpr int kHeight = 132;

    explicit HistoryCard(QWidget *parent = nullptr);

    void bind(const HistoryChat &chat, HistoryCardModel *model);
    const HistoryChat &chat() const { return m_chat; }
    // True while an export or an Open Chat started here is still running.
    bool isBusy() const;

    QLabel *titleLabel() const { return m_title; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLook() override;
    void showChat();
    QCoro::Task<void> rename(std::optional<QString> currentTitle);
    QCoro::Task<void> deleteChat();
    QCoro::Task<void> toggleStar();
    QCoro::Task<void> exportToPdf();
    QCoro::Task<void> openChat();

    HistoryChat m_chat;
    QPointer<HistoryCardModel> m_model;
    ElidedLabel *m_title;
    QLabel *m_createdCaption;
    QLabel *m_created;
    QLabel *m_updatedCaption;
    QLabel *m_updated;
    QWidget *m_divider;
    TsButton *m_export;
    QProgressBar *m_exportProgress;
    TsButton *m_open;
    TesselIconButton *m_edit;
    TesselIconButton *m_delete;
    TesselIconButton *m_star;
};
