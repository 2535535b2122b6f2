#pragma once

#include "tessel/tessel_model.h"

// Owned by the parent's model; holds nothing of its own.
class ProfileStatModel : public TesselModel
{
};
