#pragma once

#include "components/card_button/card_button.h"
#include "package_card_model.h"
#include "tessel/ts_look.h"

class QLabel;

// One credit package as a tap target: its title ("Starter" when empty), its price in
// large bold type ("$15" when empty) and a check mark; an orange border while selected.
class PackageCard : public CardButton, public TsLook
{
    Q_OBJECT
public:
    PackageCard(PackageCardModel *model, const QString &title, const QString &price, bool isSelected,
                QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString price() const { return m_price; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Re-applies colours and styles (theme changed).
    void applyLook() override;

private:
    TesselModelRef<PackageCardModel> m_model;
    QString m_title;
    QString m_price;
    bool m_selected;
    QLabel *m_titleLabel;
    QLabel *m_priceLabel;
    QLabel *m_check;
};
