#pragma once

#include "components/button4_model.h"
#include "components/field_and_save_model.h"
#include "components/text_field3_model.h"

// The rename-project sheet's name field and Save button, for as long as it is open.
class ProjectnamesheetABottomModel : public FieldAndSaveModel<TextField3Model, Button4Model>
{
};
