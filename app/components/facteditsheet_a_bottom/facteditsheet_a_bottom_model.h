#pragma once

#include "components/button3_model.h"
#include "components/field_and_save_model.h"
#include "components/text_field2_model.h"

// The edit-fact sheet's fact field and Save button, for as long as it is open.
class FacteditsheetABottomModel : public FieldAndSaveModel<TextField2Model, Button3Model>
{
};
