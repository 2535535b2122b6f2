#pragma once

#include "button_copy_model.h"
#include "generated_button.h"

// The Cancel and Save chips of the change-plan dialog: `primary` fill only for the
// variant "primary"; the label colour by variant (empty counts as "outline").
// `model` is the one the parent's model owns (wrapWithModel), or null for one of its own.
class ButtonCopy : public ChipButton
{
    Q_OBJECT
public:
    ButtonCopy(ButtonCopyModel *model, const QString &label, const QString &variant, QWidget *parent = nullptr);
    Look look() const override;

private:
    QString m_variant;

    TesselModelRef<ButtonCopyModel> m_model;
};
