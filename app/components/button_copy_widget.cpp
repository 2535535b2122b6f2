/*
 * Colours a chip by a variant string fixed at construction. look() chooses the fill and the label
 * colour separately, from the current theme, and joins them in chipLook().
 */
#include "button_copy_widget.h"

ButtonCopy::ButtonCopy(ButtonCopyModel *model, const QString &label, const QString &variant, QWidget *parent)
    : ChipButton(label, parent)
    , m_variant(variant)
    , m_model(createModel<ButtonCopyModel>(this, model))
{
}

GeneratedButton::Look ButtonCopy::look() const
{
    const TesselTheme &theme = TesselTheme::of(this);
    const QColor fill = m_variant == QLatin1String("primary") ? theme.primary() : theme.secondaryBackground();
    // The empty variant is replaced for the label only. The fill test above needs no such step, as
    // an empty string and "outline" both get the neutral fill.
    const QString v = m_variant.isEmpty() ? QStringLiteral("outline") : m_variant;
    QColor label = theme.onPrimary();
    // "secondary" sits on the neutral fill too, where only the text colour reads.
    if (v == QLatin1String("secondary") || v == QLatin1String("outline"))
        label = theme.primaryText();
    else if (v == QLatin1String("ghost"))
        label = theme.primary();
    else if (v == QLatin1String("destructive"))
        label = theme.onError();
    return chipLook(fill, label, theme);
}
