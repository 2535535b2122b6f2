#pragma once

#include "text_field4_model.h"

// The name box of the new-project sheet: its label ("Name" when none is given)
// above the box, at most 60 characters with a counter. `model` is the one the
// parent's model owns (wrapWithModel), or null for one of its own.
class TextField4 : public GeneratedTextField {
    Q_OBJECT
public:
    TextField4(TextField4Model *model, const QString &label, const QString &initialValue, const QString &variant,
        QWidget *parent = nullptr);
};
