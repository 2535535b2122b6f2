#pragma once

#include <QList>
#include <QString>

// [start, end) of a text, in UTF-16 units.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const TextSpan &) const = default;
};

// Where an answer, read as markdown by answerMarkdownFlags(), shows text that no address
// is made of: the parts of its source that come out as text (code included), less
// every link target, image source and link definition (which never come out as text),
// less every autolink together with the rest of its run of characters without white
// space or control characters (a value written right after "https://host/?q=" would
// join the address), and
// less raw HTML, which another reader of the answer's markdown would take for tags.
// Sorted, apart from each other, in UTF-16 units of the markdown, which must be valid
// UTF-16.
QList<TextSpan> textOutsideAddresses(const QString &markdown);
