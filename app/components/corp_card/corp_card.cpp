/*
 * Shows the team plan with a drop-down of seat ranges and the price for the chosen one. The model
 * keeps the position of the choice, and both the option text and the price are derived from it. A
 * choice passes through chosen(), which stores the position, updates the price and then hands the
 * text to the owner's handler through m_changes. applyLook() rebuilds the drop-down and the price
 * from the same position.
 */
#include "corp_card.h"

#include "custom_code/functions/corporate_plans.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_drop_down.h"
#include "tessel/tessel_theme.h"

#include <QVBoxLayout>

CorpCard::CorpCard(CorpCardModel *model, OnChanged onChanged, QWidget *parent)
    : PlanCardFrame(QStringLiteral("Team"), QStringLiteral("hc7dix7h"), parent)
    , m_model(createModel<CorpCardModel>(this, model))
    , m_onChanged(std::move(onChanged))
    , m_changes(this, QStringLiteral("Team seat range"))
    , m_dropDownSlot(new QWidget(this))
{
    setObjectName(QStringLiteral("CorpCard"));
    auto *slotLayout = new QVBoxLayout(m_dropDownSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_dropDownSlot->setFixedWidth(220);
    setDetail(m_dropDownSlot);
    // A model that already has its controller also has a chosen position, so a card made anew on
    // it keeps the earlier choice.
    if (!m_model->dropDownValueController) {
        // The first build starts on the first seat range.
        m_model->dropDownIndex = 0;
        m_model->dropDownValueController = std::make_unique<FormFieldController<QString>>(
            TsLocalizations::of(this).getText(QStringLiteral("5ukelgfv")));
    }
    applyLook();
}

// The order matters: an option's position here is what teamPlanAt() receives, so a reordered list
// would show the wrong prices.
QStringList CorpCard::seatRangeOptions(const QWidget *context)
{
    const TsLocalizations texts = TsLocalizations::of(context);
    return {texts.getText(QStringLiteral("3cvm0lfh")), texts.getText(QStringLiteral("ot6kd5jm")),
            texts.getText(QStringLiteral("blt2lf2u"))};
}

void CorpCard::applyLook()
{
    PlanCardFrame::applyLook();
    buildDropDown();
    showPrice();
}

// The drop-down is made anew for each language, showing the kept position's option.
void CorpCard::buildDropDown()
{
    // The old drop-down goes before the controller takes the new text, so it never meets a value
    // in another language than its own options.
    delete m_dropDown;
    const TesselTheme &theme = TesselTheme::of(this);
    const QStringList options = seatRangeOptions(this);
    // Only the position survives a change of language: position 1 selects the second option,
    // whatever its text now is. A position outside the list would give an empty string.
    m_model->dropDownValueController->setValue(options.value(m_model->dropDownIndex));
    TesselDropDownOptions settings;
    settings.hintText = TsLocalizations::of(this).getText(QStringLiteral("44userl2"));
    settings.options = options;
    settings.onChanged = [this](const std::optional<QString> &value) { chosen(value); };
    settings.height = 35;
    settings.fillColor = theme.secondaryBackground();
    settings.textStyle = theme.bodyMedium();
    settings.icon = {TsGlyph::ArrowDropDown, 24, theme.secondaryText()};
    settings.margin = QMargins(12, 0, 8, 0);
    m_dropDown = new TesselDropDown(m_model->dropDownValueController.get(), settings, m_dropDownSlot);
    m_dropDown->setAccessibleName(settings.hintText);
    m_dropDownSlot->layout()->addWidget(m_dropDown);
}

// Turns the chosen text back into a position. No value or an unknown text gives -1 and is ignored,
// and so is the range already chosen: with position 1 stored, picking the second option again
// calls no handler.
void CorpCard::chosen(const std::optional<QString> &value)
{
    const int index = value ? int(seatRangeOptions(this).indexOf(*value)) : -1;
    if (index < 0 || index == m_model->dropDownIndex)
        return;
    m_model->dropDownIndex = index;
    // The new price shows at once, before the handler is called.
    showPrice();
    // Each change holds its own copy of the handler, so that a kept one outlives the card.
    if (m_onChanged)
        m_changes.choose([onChanged = m_onChanged, seatRange = *value] { return onChanged(seatRange); });
}

void CorpCard::showPrice()
{
    setPrice(teamPlanAt(m_model->dropDownIndex).shownPrice());
}
