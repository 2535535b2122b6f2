#pragma once

#include "tessel/ts_look.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class CorpCard;
class CorpCardFULL;
class PaymentPageModel;
class QLabel;
struct CorporatePlan;

// The purchase screen's corporate column: the "Team" card with its seat ranges and the
// three fixed plans. A tap on a card refuses a free-mail address and an admin who still
// runs their company (isRunningCompany: its plan is changed from the profile), else opens
// the onboarding for the card's plan. One tap runs at a time.
class CorporatePlansColumn : public QWidget, public TsLook
{
    Q_OBJECT
public:
    CorporatePlansColumn(PaymentPageModel *model, QWidget *parent = nullptr);

    CorpCard *teamCard() const { return m_team; }
    QList<CorpCardFULL *> fixedCards() const { return m_fixed; }
    void applyLook() override;

private:
    void pressPlan(const CorporatePlan &plan);
    static QCoro::Task<> openPlan(QPointer<CorporatePlansColumn> self, CorporatePlan plan);

    PaymentPageModel *m_model; // the page's
    QLabel *m_heading;
    CorpCard *m_team;
    QList<CorpCardFULL *> m_fixed;
};
