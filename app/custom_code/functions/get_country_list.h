#pragma once

#include <QStringList>

// The 194 country names the country pickers offer: the six Gulf states first, then the
// others in alphabetical order. A new list at each call.
QStringList getCountryList();
