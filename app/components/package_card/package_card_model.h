#pragma once

#include "tessel/tessel_model.h"

// A package card keeps nothing of its own; the page decides which one is selected.
class PackageCardModel : public TesselModel
{
};
