#pragma once

#include <QList>
#include <QString>

namespace PromptEngine {

// One of the sixteen fixed vendor slots of the workspace. A slot holds one model id
// whose lower-cased form starts with the slot's prefix.
struct PlatformSlot
{
    QString tileName;    // label of the tile, and the entry of selectedPlatforms
    QString prefix;      // vendor key of the catalogue ids, with its "/"
    QString preferredId; // the slot's model when the user picked none
};

inline constexpr int platformSlotCount = 16;

// The sixteen slots in their fixed order.
const QList<PlatformSlot> &platformSlots();

// The vendor prefix for a platform name as the tiles and pickers name it: the first
// known keyword that the lower-cased, trimmed name contains decides, any other name
// gives itself lower-cased and trimmed, followed by "/".
QString prefixForPlatformName(const QString &platformName);

} // namespace PromptEngine
