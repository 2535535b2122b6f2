#pragma once

#include <QString>

// One or two upper-case letters for the avatar circle: "U" for an empty or blank name,
// the first letter of a single word, else the first letters of the first and last
// words. A letter outside the basic plane is taken whole, never half a pair.
QString getInitials(const QString &name);
