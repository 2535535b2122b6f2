#pragma once

#include "balance_card_model.h"
#include "tessel/ts_look.h"

#include <QWidget>

class AuthUserStream;
class QLabel;

// "Current Balance" with the signed-in user's balance, live from the user document, on a
// fixed dark card, and the "Active" chip. No document reads as $0.00.
class BalanceCard : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit BalanceCard(BalanceCardModel *model = nullptr, QWidget *parent = nullptr);

    // The balance as shown, such as "$30.00".
    QString balanceText() const;
    // Re-reads texts and styles (language or theme changed).
    void applyLook() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TesselModelRef<BalanceCardModel> m_model;
    QLabel *m_title;
    AuthUserStream *m_balance;
    QLabel *m_chip;
};
