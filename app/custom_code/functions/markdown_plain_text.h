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

// For each value written into an answer (values: spans of the markdown, sorted and apart),
// whether the answer shows it as text and makes no address of it, read as the answer
// view reads it (answerMarkdownFlags()) and as a reader that takes raw HTML for tags would
// (where the answer may be pasted). A value reads as text when all of it comes out as
// text (code included), so none of it is in a link target, an image source, a link
// definition, a title or raw HTML, and none of it is in an autolink or in the rest of an
// autolink's run of characters without white space or control characters (a value
// written right after "https://host/?q=" joins that address). An autolink made of one
// value alone (an e-mail address) is that value's own and counts as its text. A value's
// own characters that open or close markup (brackets, backticks, emphasis, escapes, raw
// HTML, table cells) are read as letters: only the answer's markup decides where a value
// stands. The markdown must be valid UTF-16.
QList<bool> valuesReadAsText(const QString &markdown, const QList<TextSpan> &values);
