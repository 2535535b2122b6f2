/*
 * Keeps the selection made in one opening of the dialog and owns the models of its fourteen
 * buttons. initState creates the button models for the dialog to wrap, and dispose passes the
 * release on to whichever exist. The three selection fields describe one chip and have to change
 * together.
 */
#pragma once

#include "components/button_copy_model.h"
#include "components/button_model.h"
#include "tessel/tessel_model.h"

#include <QString>
#include <array>
#include <memory>

// One opening of the change-plan dialog: the chosen chip and what Save sends.
class DialogNamedChangeplandialogModel : public TesselModel
{
public:
    // "none" is no chip's plan key or id; while it stands, Save asks for a plan instead of
    // sending.
    QString selectedPlanKey = QStringLiteral("none");
    bool isAnnual = false;
    QString selectedChipId = QStringLiteral("none");

    // The twelve plan chips, monthly row then yearly row; then Cancel and Save.
    std::unique_ptr<ButtonModel> buttonModel1;
    std::unique_ptr<ButtonModel> buttonModel2;
    std::unique_ptr<ButtonModel> buttonModel3;
    std::unique_ptr<ButtonModel> buttonModel4;
    std::unique_ptr<ButtonModel> buttonModel5;
    std::unique_ptr<ButtonModel> buttonModel6;
    std::unique_ptr<ButtonModel> buttonModel7;
    std::unique_ptr<ButtonModel> buttonModel8;
    std::unique_ptr<ButtonModel> buttonModel9;
    std::unique_ptr<ButtonModel> buttonModel10;
    std::unique_ptr<ButtonModel> buttonModel11;
    std::unique_ptr<ButtonModel> buttonModel12;
    std::unique_ptr<ButtonCopyModel> buttonCopyModel1;
    std::unique_ptr<ButtonCopyModel> buttonCopyModel2;

    // The chip models in chip order.
    std::array<std::unique_ptr<ButtonModel> *, 12> chipModels()
    {
        // Addresses of the owning pointers, not of the models, so initState can fill the empty
        // slots through them. Positions match planChips(): 0 to 5 monthly, 6 to 11 yearly.
        return {&buttonModel1, &buttonModel2, &buttonModel3, &buttonModel4,  &buttonModel5,  &buttonModel6,
                &buttonModel7, &buttonModel8, &buttonModel9, &buttonModel10, &buttonModel11, &buttonModel12};
    }

    void dispose() override
    {
        // Models are null until initState has run, hence the checks.
        for (std::unique_ptr<ButtonModel> *model : chipModels())
            if (*model)
                (*model)->dispose();
        for (ButtonCopyModel *model : {buttonCopyModel1.get(), buttonCopyModel2.get()})
            if (model)
                model->dispose();
    }

protected:
    void initState(QWidget *context) override
    {
        for (std::unique_ptr<ButtonModel> *model : chipModels())
            *model = createModel<ButtonModel>(context);
        buttonCopyModel1 = createModel<ButtonCopyModel>(context);
        buttonCopyModel2 = createModel<ButtonCopyModel>(context);
    }
};
