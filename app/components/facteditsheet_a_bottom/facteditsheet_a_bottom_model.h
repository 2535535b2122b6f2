#pragma once

#include "components/button3_model.h"
#include "components/text_field2_model.h"
#include "tessel/tessel_model.h"

#include <memory>

// The edit-fact sheet's fact field and Save button, for as long as it is open.
class FacteditsheetABottomModel : public TesselModel
{
public:
    std::unique_ptr<TextField2Model> textFieldModel;
    std::unique_ptr<Button3Model> buttonModel;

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
        textFieldModel = createModel<TextField2Model>(context);
        buttonModel = createModel<Button3Model>(context);
    }
};
