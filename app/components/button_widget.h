#pragma once

#include "button_model.h"
#include "generated_button.h"

// A plan chip of the change-plan dialog: TesselTheme::chosenPlanChip() when its plan is
// the one taken, else `secondaryBackground`; the label in `primaryText`.
// `model` is the one the parent's model owns (wrapWithModel), or null for one of its own.
class Button : public ChipButton
{
    Q_OBJECT
public:
    Button(ButtonModel *model, const QString &label, const QString &planId, const QString &selectedPlanId,
           QWidget *parent = nullptr);
    static QColor selectedFill() { return TesselTheme::chosenPlanChip(); }
    Look look() const override;

private:
    QString m_planId;
    QString m_selectedPlanId;

    TesselModelRef<ButtonModel> m_model;
};
