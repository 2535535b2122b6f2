/*
 * Gives DesignSystemButton a translated label and looks it up again in applyLook().
 */
#include "button5_widget.h"

#include "tessel/internationalization.h"

// The first label is looked up through the parent, since this widget is not yet built when the
// base needs it.
Button5::Button5(Button5Model *model, const QString &variant, const QString &size, QWidget *parent)
    : DesignSystemButton(TsLocalizations::of(parent).getText(QStringLiteral("i7jzxg1k")), variant, size, 15, parent)
    , m_model(createModel<Button5Model>(this, model))
{
}

void Button5::applyLook()
{
    setLabel(TsLocalizations::of(this).getText(QStringLiteral("i7jzxg1k")));
}
