#pragma once

#include "components/new_session/new_session_model.h"
#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <optional>

// The key card's state. The key field's input is its text controller and focus in one:
// the card makes it when the model has none, and the model keeps it (and the typed key)
// across showings of the card until the model is disposed.
class ApiKeyCardModel : public TesselModel
{
public:
    QPointer<QLineEdit> keyFieldController;
    bool apiKeyFieldVisibility = false;
    std::unique_ptr<NewSessionModel> buttonModel1; // "Save key"
    std::optional<QString> saveKeyResult;
    std::unique_ptr<NewSessionModel> buttonModel2; // "Revoke Key"

    void dispose() override
    {
        delete keyFieldController.data();
        if (buttonModel1)
            buttonModel1->dispose();
        if (buttonModel2)
            buttonModel2->dispose();
    }

protected:
    void initState(QWidget *context) override
    {
        buttonModel1 = createModel<NewSessionModel>(context);
        buttonModel2 = createModel<NewSessionModel>(context);
    }
};
