#pragma once

#include "payment_page_model.h"
#include "tessel/ts_look.h"

#include <QWidget>
#include <memory>

class CorporatePlansColumn;
class CreditColumn;
class PaymentHeader;

// The purchase screen: the header, then credit on one side and the corporate plans on
// the other, each column scrolling on its own. After its first frame it asks the service
// for the starter credit; the answer shows through the user document.
class PaymentPage : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit PaymentPage(QWidget *parent = nullptr);
    ~PaymentPage() override;

    PaymentPageModel &model() const { return *m_model; }
    PaymentHeader *header() const { return m_header; }
    CreditColumn *creditColumn() const { return m_credit; }
    CorporatePlansColumn *plansColumn() const { return m_plans; }

    void refresh();

signals:
    // The starter-credit claim has been answered (whatever the answer).
    void starterCreditClaimEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyLook() override;

    std::unique_ptr<PaymentPageModel> m_model;
    PaymentHeader *m_header;
    CreditColumn *m_credit;
    CorporatePlansColumn *m_plans;
    bool m_claimStarted = false;
};
