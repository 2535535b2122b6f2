#pragma once

#include "backend/custom_cloud_functions/cloud_function_call_responses.h"
#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QPointer>
#include <optional>

// The log-in page's state; as on every sign-in page the QLineEdit is both the field's
// text controller and its focus.
class Auth3LoginModel : public TesselModel
{
public:
    QPointer<QLineEdit> emailAddressTextController;
    QPointer<QLineEdit> passwordTextController;
    bool passwordVisibility = false;
    std::optional<GetMyCompanyVaultCloudFunctionCallResponse> companyVaultResponse;

    void dispose() override
    {
        delete emailAddressTextController.data();
        delete passwordTextController.data();
    }

protected:
    void initState(QWidget *) override { passwordVisibility = false; }
};
