#pragma once

#include "components/button2_model.h"
#include "tessel/tessel_model.h"

#include <memory>

// One opening of the manage-members dialog: the model of its Close button.
class DialogNamedRevokememberdialogModel : public TesselModel
{
public:
    std::unique_ptr<Button2Model> buttonModel;

    void dispose() override
    {
        if (buttonModel)
            buttonModel->dispose();
    }

protected:
    void initState(QWidget *context) override { buttonModel = createModel<Button2Model>(context); }
};
