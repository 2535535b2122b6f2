#pragma once

#include "button2_model.h"
#include "generated_button.h"

// The Close button of the manage-team-members dialog.
// `model` is the one the parent's model owns (wrapWithModel), or null for one of its own.
class Button2 : public DesignSystemButton
{
    Q_OBJECT
public:
    Button2(Button2Model *model, const QString &label, const QString &variant, const QString &size, QWidget *parent = nullptr);
private:
    TesselModelRef<Button2Model> m_model;
};
