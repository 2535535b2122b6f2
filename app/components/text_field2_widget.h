#pragma once

#include "text_field2_model.h"

// The fact box of the edit-fact sheet: the box alone, hint "Write the fact"
// when no placeholder is given. `model` is the one the parent's model owns
// (wrapWithModel), or null for one of its own.
class TextField2 : public GeneratedTextField {
    Q_OBJECT
public:
    TextField2(TextField2Model *model, const QString &placeholder, const QString &initialValue, const QString &variant,
        QWidget *parent = nullptr);
};
