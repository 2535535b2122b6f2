#pragma once

#include "tessel/tessel_model.h"

#include <optional>

// What an answer pane keeps across rebuilds: the exchange shown (0 the newest) and the
// result of the last copy.
class PromptWindowModel : public TesselModel
{
public:
    int exchangeIndex = 0;
    std::optional<bool> copyResult;
};
