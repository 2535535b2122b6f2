#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QLabel;
class TapArea;
class UserProfileModel;

// The end of the profile: a dividing line; while the account holds at least a cent the
// forfeit box (the credit left and a check box to accept losing it); then the heading
// with its warning and the Delete Account tile. A confirmed deletion that the service
// carries out signs the user out and shows the create-account page.
class AccountDeletionSection : public QWidget, public TsLook
{
    Q_OBJECT
public:
    AccountDeletionSection(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

    QWidget *forfeitBox() const { return m_forfeitBox; }
    QLabel *remainingCredit() const { return m_amount; }
    QCheckBox *forfeitCheckBox() const { return m_checkBox; }
    TapArea *deleteTile() const { return m_tile; }
    // True from a tap on the tile until its deletion has ended.
    bool isDeleting() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLook() override;
    QWidget *buildForfeitBox();
    QWidget *buildDeleteRow();
    QCoro::Task<void> deleteAccount();
    void placeDeleteRow();

    UserProfileModel *m_model;
    QWidget *m_forfeitBox;
    QLabel *m_stillHave;
    QLabel *m_amount;
    QLabel *m_forfeits;
    QLabel *m_understand;
    QCheckBox *m_checkBox;
    QBoxLayout *m_deleteRow;
    QLabel *m_heading;
    QLabel *m_warning;
    TapArea *m_tile;
};
