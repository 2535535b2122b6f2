#pragma once

#include "components/card_button/card_button.h"
#include "tessel/ts_look.h"

class QLabel;
class QVBoxLayout;

// What the corporate plan cards share: the title in bold orange with a detail under it
// (the owner's widget), and on the other side the price in large bold type over "per
// month" (the owner's text key).
class PlanCardFrame : public CardButton, public TsLook
{
    Q_OBJECT
public:
    PlanCardFrame(const QString &title, const QString &perMonthKey, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // The price as given, such as "$145".
    QString price() const { return m_price; }
    void setPrice(const QString &price);
    // Re-reads texts and styles (language or theme changed).
    void applyLook() override;

protected:
    // Puts the detail under the title.
    void setDetail(QWidget *detail);

private:
    QString m_title;
    QString m_perMonthKey;
    QString m_price;
    QLabel *m_titleLabel;
    QVBoxLayout *m_titleColumn;
    QLabel *m_priceLabel;
    QLabel *m_perMonth;
};
