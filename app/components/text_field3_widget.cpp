/*
 * Hands icon and hint to GeneratedTextField as given, with label and caption empty; no default
 * hint is filled in.
 */
#include "text_field3_widget.h"

#include "tessel/tessel_util.h"

TextField3::TextField3(TextField3Model *model, const TsIcon &leadingIcon, const QString &placeholder,
    const QString &initialValue, const QString &variant, QWidget *parent)
    : GeneratedTextField(model,
        GeneratedTextFieldParams { QString(), QString(), leadingIcon, placeholder, initialValue, variant }, parent)
{
}
