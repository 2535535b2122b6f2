#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A markdown table of an answer, as CSV text.
struct MarkdownTable
{
    // The nearest non-blank line above the header, trimmed; empty when there is none.
    // It views the answer, which must outlive it.
    QStringView lineAbove;
    // Byte-order mark, header row, body rows padded or cut to the header's width, every
    // row ended by "\n".
    QString csv;
};

// The tables of an answer, in order. The answer's lines end at "\n"; a line that starts
// (after white space) with "```" opens or closes a code fence, and nothing in a fence is
// taken for a table. A table is a line holding "|" and at least one cell, followed by a
// separator line (only white space, ":", "-" and "|", with at least one "-"), and then
// its body: the following lines that hold "|", are not blank and are not followed by a
// separator line. Cells are split at "|" ("\|" is a bar inside a cell), a blank first
// and last piece are dropped, and each cell is trimmed and loses markdown links (their
// text is kept), bold, italic and code marks; a cell that a spreadsheet would run as a
// formula then gains a leading "'". A body row without cells is left out.
QList<MarkdownTable> markdownTablesOf(QStringView answer);
