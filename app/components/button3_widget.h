#pragma once

#include "button3_model.h"
#include "generated_button.h"

// The Save button of the edit-fact sheet.
// `model` is the one the parent's model owns (wrapWithModel), or null for one of its own.
class Button3 : public DesignSystemButton
{
    Q_OBJECT
public:
    Button3(Button3Model *model, const QString &label, const QString &variant, const QString &size, QWidget *parent = nullptr);
private:
    TesselModelRef<Button3Model> m_model;
};
