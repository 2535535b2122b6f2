#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

class AuthUserStream;
class BalanceCard;
class PackageCard;
class PaymentPageModel;
class QFrame;
class QLabel;
class QLineEdit;
class TsButton;

// The purchase screen's credit column: the balance, the starter-credit line, the three
// packages or a custom amount, the price summary and the checkout. It acts on the page's
// model; refresh() shows the model as it is now.
class CreditColumn : public QWidget, public TsLook
{
    Q_OBJECT
public:
    CreditColumn(PaymentPageModel *model, QWidget *parent = nullptr);

    void refresh();
    void applyLook() override;

    BalanceCard *balanceCard() const { return m_balanceCard; }
    QList<PackageCard *> packageCards() const { return m_packages; }
    QLineEdit *customAmountField() const { return m_customAmount; }
    TsButton *checkoutButton() const { return m_checkout; }
    // "Package Credit", "Service Fee" and "Total to Pay" as shown, such as "$25.00".
    QStringList summaryTexts() const { return m_summary; }
    // Whether the starter-credit line is part of the column, and its text.
    bool isShowingStarterCredit() const;
    QString starterCreditText() const;

private:
    QWidget *buildPackagePanel();
    QWidget *buildSummaryPanel();
    void takeCustomAmount();
    void showMinimumNotice(const QString &text);
    static QCoro::Task<> checkout(QPointer<CreditColumn> self);

    PaymentPageModel *m_model; // the page's
    QLabel *m_heading;
    BalanceCard *m_balanceCard;
    QLabel *m_about;
    QWidget *m_aboutBox;
    AuthUserStream *m_starterCredit;
    QWidget *m_packagePanel;
    QLineEdit *m_customAmount;
    QFrame *m_divider;
    QLabel *m_selectPackage;
    QList<PackageCard *> m_packages;
    QWidget *m_summaryPanel;
    QList<QLabel *> m_summaryNames;
    QList<QLabel *> m_summaryValues;
    QStringList m_summary;
    QFrame *m_summaryDivider;
    TsButton *m_checkout;
    QTimer m_debounce;
};
