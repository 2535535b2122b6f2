#pragma once

#include "tessel/tessel_model.h"

// A fixed plan card keeps nothing of its own.
class CorpCardFULLModel : public TesselModel
{
};
