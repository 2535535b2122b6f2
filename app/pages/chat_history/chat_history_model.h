/*
 * Holds the state of the chat list page: the starred filter, the search field's model and the card
 * models. initState creates the two model members, and dispose passes the call on to them.
 */
#pragma once

#include "components/history_card/history_card_model.h"
#include "components/text_field/text_field_model.h"
#include "tessel/tessel_model.h"

#include <memory>

class ChatHistoryModel : public TesselModel
{
public:
    bool starredOnly = false;
    std::unique_ptr<TextFieldModel> textFieldModel;
    std::unique_ptr<TesselDynamicModels<HistoryCardModel>> historyCardModels;

    void dispose() override
    {
        /* Both pointers are null until initState has run, hence the checks. */
        if (textFieldModel)
            textFieldModel->dispose();
        if (historyCardModels)
            historyCardModels->dispose();
    }

protected:
    void initState(QWidget *context) override
    {
        textFieldModel = createModel<TextFieldModel>(context);
        historyCardModels = std::make_unique<TesselDynamicModels<HistoryCardModel>>();
    }
};
