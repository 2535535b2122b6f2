#pragma once

#include "text_field3_model.h"

// The name box of the rename-project sheet: the box with its leading icon.
// `model` is the one the parent's model owns (wrapWithModel), or null for one
// of its own.
class TextField3 : public GeneratedTextField {
    Q_OBJECT
public:
    TextField3(TextField3Model *model, const TsIcon &leadingIcon, const QString &placeholder,
        const QString &initialValue, const QString &variant, QWidget *parent = nullptr);
};
