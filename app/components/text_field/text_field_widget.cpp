/*
 * Only the constructor has code here: it packs the arguments for GeneratedTextField and switches
 * on the label and caption lines whatever texts they were given.
 */
#include "text_field_widget.h"

#include "tessel/tessel_util.h"

TextField::TextField(TextFieldModel *model, const QString &label, const QString &caption, const TsIcon &leadingIcon,
    const QString &placeholder, const QString &initialValue, const QString &variant, QWidget *parent)
    : GeneratedTextField(model,
        GeneratedTextFieldParams { label, caption, leadingIcon, placeholder, initialValue, variant, /*showLabel*/ true,
            /*showCaption*/ true,
            /*label*/ 1.2, /*input*/ 1.5, /*caption*/ 1.4 },
        parent)
{
}
