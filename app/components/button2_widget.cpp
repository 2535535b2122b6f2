/*
 * Hands label, variant and size to DesignSystemButton and ties the model to the button.
 */
#include "button2_widget.h"

Button2::Button2(Button2Model *model, const QString &label, const QString &variant, const QString &size, QWidget *parent)
    : DesignSystemButton(label, variant, size, std::nullopt, parent)
    , m_model(createModel<Button2Model>(this, model))
{
}
