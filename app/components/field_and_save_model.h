#pragma once

#include "tessel/tessel_model.h"

#include <memory>

// The model of a bottom sheet made of one text field and a Save button: the two child
// models, made when the sheet first shows and released with it.
template<class FieldModel, class ButtonModel>
class FieldAndSaveModel : public TesselModel
{
public:
    std::unique_ptr<FieldModel> textFieldModel;
    std::unique_ptr<ButtonModel> buttonModel;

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
        textFieldModel = createModel<FieldModel>(context);
        buttonModel = createModel<ButtonModel>(context);
    }
};
