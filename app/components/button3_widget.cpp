/*
 * Forwards label, variant and size to DesignSystemButton and ties the model to the button.
 */
#include "button3_widget.h"

Button3::Button3(Button3Model *model, const QString &label, const QString &variant, const QString &size, QWidget *parent)
    : DesignSystemButton(label, variant, size, std::nullopt, parent)
    , m_model(createModel<Button3Model>(this, model))
{
}
