#pragma once

#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QPointer>

// The name field is the dialog's text controller and focus node in one.
class RenameChatDialogModel : public TesselModel
{
public:
    QPointer<QLineEdit> textController;
};
