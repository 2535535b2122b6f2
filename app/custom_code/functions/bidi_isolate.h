#pragma once

#include <QChar>
#include <QString>

// The text as a left-to-right island (LRI ... PDI), so a price such as "$145/mo" keeps
// its order inside right-to-left text.
inline QString isolateLeftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}
