#pragma once

#include "tessel/form_field_controller.h"
#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <optional>

// The create-account page's state. A field's text controller is its QLineEdit, which
// also holds the keyboard focus, so it stands for the field's focus node as well.
class Auth3CreateModel : public TesselModel
{
public:
    QPointer<QLineEdit> fullNameTextController;
    std::optional<QString> countryValue;
    std::unique_ptr<FormFieldController<QString>> countryValueController;
    QPointer<QLineEdit> emailAddressTextController;
    QPointer<QLineEdit> passwordTextController;
    bool passwordVisibility = false;
    QPointer<QLineEdit> passwordConfirmTextController;
    bool passwordConfirmVisibility = false;

    void dispose() override
    {
        for (QPointer<QLineEdit> *controller :
             {&fullNameTextController, &emailAddressTextController, &passwordTextController, &passwordConfirmTextController})
            delete controller->data();
        countryValueController.reset();
    }

protected:
    void initState(QWidget *) override
    {
        passwordVisibility = false;
        passwordConfirmVisibility = false;
    }
};
