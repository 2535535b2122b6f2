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
    const QColor fill = m_planId == m_selectedPlanId ? selectedFill() : theme.secondaryBackground();
    return chipLook(fill, theme.primaryText(), theme);
}
