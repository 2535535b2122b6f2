#pragma once

#include "tessel/form_field_controller.h"
#include "tessel/tessel_model.h"

#include <QString>
#include <memory>

// The "Team" card's choice of seat range. The range is kept by its position in the
// drop-down (0 the first), not by the option's wording, so a change of language never
// changes the plan; the controller holds the option text of that position in the
// language shown.
class CorpCardModel : public TesselModel
{
public:
    int dropDownIndex = 0;
    std::unique_ptr<FormFieldController<QString>> dropDownValueController; // made at the first build
};
