#pragma once

#include "chat_history_model.h"
#include "tessel/ts_look.h"

#include <QWidget>
#include <memory>

class HistoryList;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TextField;
class TsSpinner;

// The list of the user's stored chats, most recently updated first, narrowed by the
// starred filter and the search text. The list is queried anew at every refresh: on
// show, a filter chip, each change of the search text, and a card's star, delete or
// rename.
class ChatHistory : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit ChatHistory(QWidget *parent = nullptr);
    ~ChatHistory() override;

    void refresh();

    ChatHistoryModel *model() const { return m_model.get(); }
    HistoryList *list() const { return m_list; }
    QLineEdit *searchField() const;
    QAbstractButton *allChip() const { return m_allChip; }
    QAbstractButton *starredChip() const { return m_starredChip; }
    // True while the spinner stands in the list's place (until the first query).
    bool isShowingSpinner() const;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFilterRow();
    void applyLook() override;
    void setStarredOnly(bool starredOnly);

    std::unique_ptr<ChatHistoryModel> m_model;
    QWidget *m_header;
    QLabel *m_productName;
    QLabel *m_screenTitle;
    QAbstractButton *m_workspaceLink;
    QAbstractButton *m_accountButton;
    TextField *m_search;
    QWidget *m_line;
    QLabel *m_allSessions;
    QAbstractButton *m_allChip;
    QAbstractButton *m_starredChip;
    QStackedWidget *m_body;
    TsSpinner *m_spinner;
    HistoryList *m_list;
};
