#pragma once

#include "text_field_model.h"

// The search box of the chat list: label line (always, also when empty), the
// box with the leading icon, and the caption line (always). `model` is the one
// the parent's model owns (wrapWithModel), or null for one of its own.
class TextField : public GeneratedTextField {
    Q_OBJECT
public:
    TextField(TextFieldModel *model, const QString &label, const QString &caption, const TsIcon &leadingIcon,
        const QString &placeholder, const QString &initialValue, const QString &variant, QWidget *parent = nullptr);
};
