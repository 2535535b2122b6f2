#pragma once

#include "generated_text_field.h"

// Owned by the parent's model; holds the input and so its text (see
// TextFieldModelBase).
class TextField2Model : public TextFieldModelBase { };
