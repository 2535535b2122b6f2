#pragma once

#include "tessel/tessel_model.h"

#include <QLineEdit>
#include <QPointer>

// The key input's state. The input is its text controller and focus in one: the
// component makes it when the model has none; the host reads the typed key from it, and
// it stays (with its text) until the model is disposed.
class ApiInputModel : public TesselModel
{
public:
    QPointer<QLineEdit> textController;
    bool passwordVisibility = false;

    void dispose() override { delete textController.data(); }
};
