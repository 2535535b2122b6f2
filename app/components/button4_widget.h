#pragma once

#include "button4_model.h"
#include "generated_button.h"

// The Save button of the rename-project sheet.
// `model` is the one the parent's model owns (wrapWithModel), or null for one of its own.
class Button4 : public DesignSystemButton
{
    Q_OBJECT
public:
    Button4(Button4Model *model, const QString &label, const QString &variant, const QString &size, QWidget *parent = nullptr);
private:
    TesselModelRef<Button4Model> m_model;
};
