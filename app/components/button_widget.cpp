/*
 * Shows one plan as a chip that looks chosen when its plan id equals the selected one. Both ids
 * are set only in the constructor, so a new selection takes a new button.
 */
#include "button_widget.h"

Button::Button(ButtonModel *model, const QString &label, const QString &planId, const QString &selectedPlanId, QWidget *parent)
    : ChipButton(label, parent)
    , m_planId(planId)
    , m_selectedPlanId(selectedPlanId)
    , m_model(createModel<ButtonModel>(this, model))
{
}

GeneratedButton::Look Button::look() const
{
    const TesselTheme &theme = TesselTheme::of(this);
    if (m_planId == m_selectedPlanId) // the chosen chip's light grey takes dark text in both themes
        return chipLook(selectedFill(), TesselTheme::light().primaryText(), theme);
    return chipLook(theme.secondaryBackground(), theme.primaryText(), theme);
}
