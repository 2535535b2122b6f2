/*
 * Passes label, variant and size to DesignSystemButton and ties the model to the button.
 */
#include "button4_widget.h"

Button4::Button4(Button4Model *model, const QString &label, const QString &variant, const QString &size, QWidget *parent)
    : DesignSystemButton(label, variant, size, std::nullopt, parent)
    , m_model(createModel<Button4Model>(this, model))
{
}
