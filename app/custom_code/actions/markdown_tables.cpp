#include "markdown_tables.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <string>

// A long answer holds thousands of cells, so its tables are read in one pass over each
// line, straight from the answer: a cell is copied only when it has a mark to remove or
// an escaped bar, and cleaned in place.

namespace {

bool isAsciiSpace(char16_t u)
{
    return u == ' ' || (u >= '\t' && u <= '\r');
}

bool isAsciiWordChar(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isBlank(QStringView text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

bool startsWithFence(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return line.sliced(i).startsWith(u"```");
}

// The answer's lines, with every code fence and the lines inside it empty.
QList<QStringView> linesOutsideCodeFences(QStringView answer)
{
    QList<QStringView> lines;
    lines.reserve(answer.size() / 40 + 1);
    bool inFence = false;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = answer.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = answer.size();
        QStringView line = answer.sliced(start, end - start);
        if (startsWithFence(line)) {
            inFence = !inFence;
            line = {};
        } else if (inFence) {
            line = {};
        }
        lines.append(line);
        if (last)
            return lines;
        start = end + 1;
    }
}

bool isSeparatorLine(QStringView line)
{
    bool dash = false;
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u == '-')
            dash = true;
        else if (u != ':' && u != '|' && !isAsciiSpace(u))
            return false;
    }
    return dash;
}

// What a piece of a row holds beyond plain text.
enum PieceMark : unsigned char {
    kCopy = 1,      // an escaped bar or a NUL, both read as "|" inside the cell
    kLink = 2,      // "](", perhaps a link
    kEmphasis = 4,  // "*" or "_"
    kCode = 8,      // "`"
    kQuoteChar = 16 // ",", '"' or CR: the field may need quotes
};

constexpr std::array<unsigned char, 128> kMarkOfChar = [] {
    std::array<unsigned char, 128> marks{};
    marks[0] = kCopy;
    marks['*'] = kEmphasis;
    marks['_'] = kEmphasis;
    marks['`'] = kCode;
    marks[','] = kQuoteChar;
    marks['"'] = kQuoteChar;
    marks['\r'] = kQuoteChar;
    marks['|'] = 128; // handled by the splitter
    marks['\\'] = 128;
    marks[']'] = 128;
    return marks;
}();

// The text between two bars of a row, [begin, end) of the line.
struct Piece
{
    qsizetype begin = 0;
    qsizetype end = 0;
    unsigned marks = 0;
};
using Pieces = QVarLengthArray<Piece, 16>;

// Splits a row at its bars ("\|" is no bar) and keeps the pieces that are cells: a blank
// first and last piece are dropped.
void splitRow(QStringView line, Pieces &pieces)
{
    pieces.clear();
    const char16_t *s = line.utf16();
    const qsizetype n = line.size();
    Piece piece;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 128)
            continue;
        const unsigned mark = kMarkOfChar[c];
        if (!mark)
            continue;
        if (mark != 128) {
            piece.marks |= mark;
        } else if (c == '|') {
            piece.end = i;
            pieces.append(piece);
            piece = Piece{i + 1, 0, 0};
        } else if (c == '\\') {
            if (i + 1 < n && s[i + 1] == '|') {
                piece.marks |= kCopy;
                ++i;
            }
        } else if (i + 1 < n && s[i + 1] == '(') { // ']'
            piece.marks |= kLink;
        }
    }
    piece.end = n;
    pieces.append(piece);
    const auto text = [&](const Piece &p) { return line.sliced(p.begin, p.end - p.begin); };
    if (isBlank(text(pieces.front())))
        pieces.erase(pieces.begin());
    if (!pieces.isEmpty() && isBlank(text(pieces.back())))
        pieces.removeLast();
}

// The in-place passes below only ever shorten the text: each writes at or before the
// place it reads, and returns the new end.

// "[text](target)" becomes "text". The text holds no "]" and the target no ")"; an
// opening bracket that starts no such link stays as it is.
char16_t *withLinksAsText(char16_t *begin, char16_t *end)
{
    // The first "]" and ")" at or after a place; both only move forwards.
    char16_t *close = begin;
    char16_t *paren = begin;
    const auto next = [end](char16_t *&hit, char16_t *from, char16_t c) {
        if (hit < from || (hit != end && *hit != c)) {
            hit = from;
            while (hit != end && *hit != c)
                ++hit;
        }
        return hit;
    };
    char16_t *out = begin;
    char16_t *in = begin;
    while (in != end) {
        if (*in == '[') {
            char16_t *bracket = next(close, in + 1, ']');
            if (bracket != end && bracket + 1 != end && bracket[1] == '(') {
                char16_t *target = next(paren, bracket + 2, ')');
                if (target != end) {
                    out = std::copy(in + 1, bracket, out);
                    in = target + 1;
                    continue;
                }
            }
        }
        *out++ = *in++;
    }
    return out;
}

// Removes every "cc", the pairs taken from the left without overlapping.
char16_t *withoutPairs(char16_t *begin, char16_t *end, char16_t c)
{
    char16_t *out = begin;
    for (char16_t *in = begin; in != end;) {
        if (*in == c && in + 1 != end && in[1] == c) {
            in += 2;
            continue;
        }
        *out++ = *in++;
    }
    return out;
}

// "*text*" or "_text_" (either mark on either side) becomes "text" where the marks are
// not inside a word (ASCII letters, digits and "_"); the text holds no mark itself.
char16_t *withoutEmphasisMarks(char16_t *begin, char16_t *end)
{
    const auto isMark = [](char16_t c) { return c == '*' || c == '_'; };
    char16_t *out = begin;
    char16_t before = ' '; // the character read before `in`, as it was
    for (char16_t *in = begin; in != end;) {
        if (isMark(*in) && !isAsciiWordChar(before)) {
            char16_t *close = in + 1;
            while (close != end && !isMark(*close))
                ++close;
            if (close > in + 1 && close != end && (close + 1 == end || !isAsciiWordChar(close[1]))) {
                out = std::copy(in + 1, close, out);
                before = *close;
                in = close + 1;
                continue;
            }
        }
        before = *in;
        *out++ = *in++;
    }
    return out;
}

char16_t *withoutCodeMarks(char16_t *begin, char16_t *end)
{
    return std::remove(begin, end, u'`');
}

// Puts the field [begin, end) in quotes, its quotes doubled, when it holds a comma, a
// quote or a line break. The room after end must be large enough.
char16_t *quotedWhereNeeded(char16_t *begin, char16_t *end)
{
    qsizetype quotes = 0;
    bool needed = false;
    for (const char16_t *p = begin; p != end; ++p) {
        quotes += *p == '"';
        needed = needed || *p == ',' || *p == '\n' || *p == '\r';
    }
    if (!needed && !quotes)
        return end;
    char16_t *out = end + quotes + 2;
    char16_t *const quotedEnd = out;
    *--out = u'"';
    for (char16_t *p = end; p != begin;) {
        *--out = *--p;
        if (*p == '"')
            *--out = u'"';
    }
    *--out = u'"';
    return quotedEnd;
}

// Whether a spreadsheet would take the cell for a formula: it begins with "=", "+", "@",
// a tab or a carriage return, or with "-" that starts no number. A cell of dashes only
// (a "-" for none) and a negative number such as -5 or -3.2 stay as they are.
bool readsAsFormula(const char16_t *begin, const char16_t *end)
{
    if (begin == end)
        return false;
    switch (*begin) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '-':
        break;
    default:
        return false;
    }
    const auto isDash = [](char16_t c) { return c == '-'; };
    if (std::all_of(begin, end, isDash))
        return false;
    const auto isNumberChar = [](char16_t c) { return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '%'; };
    const bool number = std::all_of(begin + 1, end, isNumberChar)
        && std::any_of(begin + 1, end, [](char16_t c) { return c >= '0' && c <= '9'; });
    return !number;
}

// Puts "'" before a cell that would read as a formula, so that opening the file shows
// the model's text instead of running it. The room after end must hold one more.
char16_t *guardedFromFormula(char16_t *begin, char16_t *end)
{
    if (!readsAsFormula(begin, end))
        return end;
    std::copy_backward(begin, end, end + 1);
    *begin = u'\'';
    return end + 1;
}

const char16_t *firstNonSpace(const char16_t *begin, const char16_t *end)
{
    while (begin != end && QChar(*begin).isSpace())
        ++begin;
    return begin;
}

const char16_t *pastLastNonSpace(const char16_t *begin, const char16_t *end)
{
    while (end != begin && QChar(end[-1]).isSpace())
        --end;
    return end;
}

bool hasBar(QStringView line)
{
    for (QChar c : line)
        if (c.unicode() == '|')
            return true;
    return false;
}

// Writes the CSV rows of one table into a text sized for the worst case, cleaning each
// cell in place where it lands.
class CsvWriter
{
public:
    // Room for rows of `width` cells read from `textSize` characters of lines: a cell
    // at most doubles and gains an apostrophe and two quotes, and every row adds its
    // commas and "\n".
    CsvWriter(QString &csv, qsizetype textSize, qsizetype rows, qsizetype width) : m_csv(csv)
    {
        m_csv.resize(1 + 2 * textSize + rows * (4 * width + 1));
        m_out = reinterpret_cast<char16_t *>(m_csv.data());
        *m_out++ = 0xFEFF;
    }
    ~CsvWriter()
    {
        m_csv.resize(m_out - reinterpret_cast<char16_t *>(m_csv.data()));
        m_csv.squeeze();
    }
    CsvWriter(const CsvWriter &) = delete;
    CsvWriter &operator=(const CsvWriter &) = delete;

    // Appends the row's cells padded or cut to width, then "\n".
    void appendRow(QStringView line, const Pieces &cells, qsizetype width)
    {
        const qsizetype count = std::min(width, qsizetype(cells.size()));
        for (qsizetype k = 0; k < count; ++k) {
            if (k > 0)
                *m_out++ = u',';
            appendCell(line.utf16() + cells[k].begin, line.utf16() + cells[k].end, cells[k].marks);
        }
        for (qsizetype k = std::max(count, qsizetype(1)); k < width; ++k)
            *m_out++ = u',';
        *m_out++ = u'\n';
    }

private:
    void appendCell(const char16_t *begin, const char16_t *end, unsigned marks)
    {
        // Trimming first gives the same cell: the bars put in below are no white space.
        begin = firstNonSpace(begin, end);
        end = pastLastNonSpace(begin, end);
        char16_t *const cell = m_out;
        char16_t *cellEnd = cell;
        if (marks & kCopy) {
            for (const char16_t *p = begin; p != end; ++p) {
                if (*p == '\\' && p + 1 != end && p[1] == '|')
                    ++p;
                *cellEnd++ = *p == 0 ? u'|' : *p;
            }
        } else {
            cellEnd = std::copy(begin, end, cell);
        }
        if (marks & kLink)
            cellEnd = withLinksAsText(cell, cellEnd);
        if (marks & kEmphasis) {
            cellEnd = withoutPairs(cell, cellEnd, u'*');
            cellEnd = withoutPairs(cell, cellEnd, u'_');
            cellEnd = withoutEmphasisMarks(cell, cellEnd);
        }
        if (marks & kCode)
            cellEnd = withoutCodeMarks(cell, cellEnd);
        cellEnd = guardedFromFormula(cell, cellEnd);
        if (marks & kQuoteChar)
            cellEnd = quotedWhereNeeded(cell, cellEnd);
        m_out = cellEnd;
    }

    QString &m_csv;
    char16_t *m_out = nullptr;
};

} // namespace

QList<MarkdownTable> markdownTablesOf(QStringView answer)
{
    const QList<QStringView> lines = linesOutsideCodeFences(answer);
    const qsizetype count = lines.size();
    const auto separatorAt = [&](qsizetype k) { return k < count && isSeparatorLine(lines.at(k)); };
    QList<MarkdownTable> tables;
    Pieces header;
    Pieces cells;
    qsizetype i = 0;
    while (i + 1 < count) {
        if (!hasBar(lines.at(i)) || !separatorAt(i + 1)) {
            ++i;
            continue;
        }
        splitRow(lines.at(i), header);
        if (header.isEmpty()) {
            ++i;
            continue;
        }
        qsizetype end = i + 2;
        while (end < count && hasBar(lines.at(end)) && !isBlank(lines.at(end)) && !separatorAt(end + 1))
            ++end;

        MarkdownTable table;
        qsizetype above = i - 1;
        while (above >= 0 && isBlank(lines.at(above)))
            --above;
        if (above >= 0)
            table.lineAbove = lines.at(above).trimmed();
        const QStringView last = lines.at(end - 1);
        const qsizetype textSize = last.utf16() + last.size() - lines.at(i).utf16();
        {
            CsvWriter writer(table.csv, textSize, end - i, header.size());
            writer.appendRow(lines.at(i), header, header.size());
            for (qsizetype k = i + 2; k < end; ++k) {
                splitRow(lines.at(k), cells);
                if (!cells.isEmpty())
                    writer.appendRow(lines.at(k), cells, header.size());
            }
        }
        tables.append(std::move(table));
        i = end;
    }
    return tables;
}
