#pragma once

#include "components/button4_model.h"
#include "components/text_field3_model.h"
#include "tessel/tessel_model.h"

#include <memory>

// The rename-project sheet's name field and Save button, for as long as it is open.
class ProjectnamesheetABottomModel : public TesselModel
{
public:
    std::unique_ptr<TextField3Model> textFieldModel;
    std::unique_ptr<Button4Model> buttonModel;

    void dispose() override
    {
        if (textFieldModel)
            textFieldModel->dispose();
        if (buttonModel)
            buttonModel->dispose();
    }

protected:
    void initState(QWidget *context) override
    {
        textFieldModel = createModel<TextField3Model>(context);
        buttonModel = createModel<Button4Model>(context);
    }
};
