#pragma once

#include <QChar>
#include <QString>

// The text as a left-to-right island (LRI ... PDI), so a price such as "$145/mo" keeps
// its order inside right-to-left text.
inline QString isolateLeftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// The text as an island inside a sentence, in the direction of its own first letter, so
// that an Arabic date inside an English sentence, or an English value inside an Arabic
// one, keeps its order and leaves the sentence's punctuation where it was. An island
// that reads the sentence's way needs nothing and gets nothing; any other one stands
// between two marks of its own direction (RLM or LRM). Unicode's isolates would say the
// same, but none of our fonts holds them: a fallback font drew them, and its taller lines
// spread the whole text apart. The marks are in the Arabic font, which a line that mixes
// the two directions uses anyway. Nothing stays nothing.
inline QString isolateDirection(const QString &text, const QString &sentence)
{
    const bool rightToLeft = text.isRightToLeft();
    if (text.isEmpty() || rightToLeft == sentence.isRightToLeft())
        return text;
    const QChar mark = rightToLeft ? QChar(0x200F) : QChar(0x200E);
    return mark + text + mark;
}
