#pragma once

#include <QChar>
#include <QString>

// The text as a left-to-right island (LRI ... PDI), so a price such as "$145/mo" keeps
// its order inside right-to-left text.
inline QString isolateLeftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// The text as an island in the direction of its own first letter (FSI ... PDI), so an
// Arabic date inside an English sentence, or an English value inside an Arabic one,
// keeps its order and leaves the sentence's punctuation where it was. Nothing stays
// nothing.
inline QString isolateDirection(const QString &text)
{
    return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069);
}
