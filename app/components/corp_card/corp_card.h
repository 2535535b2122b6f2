#pragma once

#include "components/corp_card/plan_card_frame.h"
#include "corp_card_model.h"
#include "tessel/latest_choice.h"

#include <QCoro/QCoroTask>
#include <functional>

class TesselDropDown;

// The "Team" plan card: a drop-down of its three seat ranges and the price of the chosen
// one. The whole card is a tap target except the drop-down, which takes its own taps.
// The handler hears the choices one at a time, the user's last choice last.
class CorpCard : public PlanCardFrame
{
    Q_OBJECT
public:
    using OnChanged = std::function<QCoro::Task<void>(QString seatRange)>;
    CorpCard(CorpCardModel *model, OnChanged onChanged, QWidget *parent = nullptr);

    // The position of the chosen seat range (0 the first).
    int seatRangeIndex() const { return m_model->dropDownIndex; }
    TesselDropDown *dropDown() const { return m_dropDown; }
    void applyLook() override;

private:
    static QStringList seatRangeOptions(const QWidget *context);
    void buildDropDown();
    void chosen(const std::optional<QString> &value);
    void showPrice();

    TesselModelRef<CorpCardModel> m_model;
    OnChanged m_onChanged;
    LatestChoice m_changes;
    QWidget *m_dropDownSlot;
    TesselDropDown *m_dropDown = nullptr;
};
