#pragma once

#include "button5_model.h"
#include "generated_button.h"
#include "tessel/ts_look.h"

// The Save button of the new-project sheet: its label is the translated "Save", at
// size 15.
// `model` is the one the parent's model owns (wrapWithModel), or null for one of its own.
class Button5 : public DesignSystemButton, public TsLook
{
    Q_OBJECT
public:
    Button5(Button5Model *model, const QString &variant, const QString &size, QWidget *parent = nullptr);
private:
    void applyLook() override;

    TesselModelRef<Button5Model> m_model;
};
