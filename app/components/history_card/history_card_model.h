#pragma once

#include "tessel/tessel_model.h"

#include <QString>
#include <optional>

// Lives while its chat is listed, so an export's result stays with the chat, whichever
// card widget shows it.
class HistoryCardModel : public TesselModel
{
public:
    std::optional<QString> exportFolder;
};
