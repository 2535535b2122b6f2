#pragma once

#include <QString>

class QTextDocument;

// The longest run of characters without white space that an answer's text is laid out
// with. Laying out one unbroken run costs time that grows with the square of its
// length (a word of 250,000 characters took seconds, one of 1,000,000 minutes); with
// an invisible break after every so many characters the cost grows only with the
// length of the answer. Words of any language, and the addresses people write, are far
// shorter, so their shaping (the joining of Arabic letters above all) is never cut.
inline constexpr qsizetype kLongestUnbrokenRun = 1000;

// The deepest nesting of lists and quotes that an answer is laid out with. Deeper
// items are shown as lines of the deepest item kept; answers that people read nest a
// few levels at most, and every level indents the text further.
inline constexpr int kDeepestNesting = 16;

// Writes an answer's markdown (read by answerMarkdownFlags(): raw HTML as text) into
// an empty document through its cursor, every format given outright: paragraphs,
// headings, lists and quotes nested at most kDeepestNesting deep, code in codeFamily,
// tables with a one-pixel gap between their cells for the rules and their cells in
// the direction of the table's first letter, links only to http, https and mailto
// addresses, images as their description, and a zero-width space (U+200B) after every
// kLongestUnbrokenRun characters of a longer run outside code blocks. Nothing of the
// application's look (palette, fonts) is read, so any thread may write a document of
// its own. Returns whether it put any such break in.
bool writeAnswerMarkdown(QTextDocument *document, const QString &markdown, const QString &codeFamily);
