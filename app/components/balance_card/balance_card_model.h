#pragma once

#include "tessel/tessel_model.h"

// The balance card keeps nothing of its own: the balance comes from the user document.
class BalanceCardModel : public TesselModel
{
};
