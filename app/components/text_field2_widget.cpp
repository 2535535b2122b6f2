/*
 * Passes GeneratedTextField an empty label, caption and icon, and lets valueOrDefault put in the
 * hint; the remaining parameters keep their defaults.
 */
#include "text_field2_widget.h"

#include "tessel/tessel_util.h"

TextField2::TextField2(TextField2Model *model, const QString &placeholder, const QString &initialValue,
    const QString &variant, QWidget *parent)
    : GeneratedTextField(model,
        GeneratedTextFieldParams { QString(), QString(), TsIcon(),
            valueOrDefault(placeholder, QStringLiteral("Write the fact")), initialValue, variant },
        parent)
{
}
