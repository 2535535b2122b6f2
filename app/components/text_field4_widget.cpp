/*
 * Sets up GeneratedTextField with a label that falls back to "Name", no caption, icon or hint, and
 * a limit of 60.
 */
#include "text_field4_widget.h"

#include "tessel/tessel_util.h"

TextField4::TextField4(
    TextField4Model *model, const QString &label, const QString &initialValue, const QString &variant, QWidget *parent)
    : GeneratedTextField(model,
        GeneratedTextFieldParams { valueOrDefault(label, QStringLiteral("Name")), QString(), TsIcon(), QString(),
            initialValue, variant, /*showLabel*/ true, false, 1.4, 1.4, 1.4,
            /*maxLength*/ 60 },
        parent)
{
}
