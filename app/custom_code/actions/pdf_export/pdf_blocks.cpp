/*
 * Translates a small subset of markdown into the flat block list that the page layout places from
 * top to bottom. The text has its symbols replaced first, then is read line by line, with the
 * fence state as the only thing carried from one line to the next. Headings, rules and code lines
 * become blocks directly, while list items and plain lines go through the paragraph path, which
 * cuts long text and splits it into styled runs. Each text block gets its own direction, so Arabic
 * and Latin lines can follow one another.
 */
#include "pdf_blocks.h"

#include <QRegularExpression>

namespace {

PdfBlock textBlock(QList<PdfRun> runs, Qt::LayoutDirection direction, qreal indent = 0, qreal bottomInset = 0)
{
    PdfBlock block;
    block.runs = std::move(runs);
    block.direction = direction;
    block.indent = indent;
    block.bottomInset = bottomInset;
    return block;
}

void addHeading(PdfBlockList &blocks, qreal before, const QString &text, qreal size, qreal after, const QString &line)
{
    blocks.append(pdfSpace(before));
    // The text goes in as one bold run and is not read for inline marks.
    blocks.append(textBlock({PdfRun{text, size, true}}, dirFor(line)));
    blocks.append(pdfSpace(after));
}

bool isSpaceUnit(QChar c)
{
    return c.isSpace();
}

} // namespace

QString sanitize(QString text)
{
    // The replacements are plain ASCII, so none of them is matched by a later entry and the order
    // does not matter. The last entry drops the variation selector, so a warning sign followed by
    // it becomes just "[!]".
    static const QList<QPair<QChar, QString>> replacements{
        {QChar(0x2713), QStringLiteral("[x]")}, {QChar(0x2714), QStringLiteral("[x]")},
        {QChar(0x2717), QStringLiteral("[ ]")}, {QChar(0x2192), QStringLiteral("->")},
        {QChar(0x2190), QStringLiteral("<-")},  {QChar(0x2260), QStringLiteral("!=")},
        {QChar(0x2264), QStringLiteral("<=")},  {QChar(0x2265), QStringLiteral(">=")},
        {QChar(0x26A0), QStringLiteral("[!]")}, {QChar(0x2011), QStringLiteral("-")},
        {QChar(0x2248), QStringLiteral("~")},   {QChar(0x2018), QStringLiteral("'")},
        {QChar(0x2019), QStringLiteral("'")},   {QChar(0x201C), QStringLiteral("\"")},
        {QChar(0x201D), QStringLiteral("\"")},  {QChar(0x2013), QStringLiteral("-")},
        {QChar(0x2014), QStringLiteral("--")},  {QChar(0x2026), QStringLiteral("...")},
        {QChar(0xFE0F), QString()}};
    for (const auto &[symbol, replacement] : replacements)
        text.replace(symbol, replacement);
    return text;
}

bool hasArabic(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One such unit is enough: a Latin line with a single Arabic letter is laid out from right
        // to left.
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF))
            return true;
    }
    return false;
}

Qt::LayoutDirection dirFor(const QString &text)
{
    return hasArabic(text) ? Qt::RightToLeft : Qt::LeftToRight;
}

QList<PdfRun> inlineSpans(const QString &text, qreal fontSize)
{
    // Neither form may hold its own mark, so an unpaired "**" or "`" stays as plain text. In "a
    // **b** c" the match covers 2 to 7, giving "a ", a bold "b" and " c".
    static const QRegularExpression markup(QStringLiteral("\\*\\*([^*]+)\\*\\*|`([^`]+)`"));
    QList<PdfRun> runs;
    qsizetype from = 0;
    auto plain = [&](qsizetype end) {
        if (end > from)
            runs.append(PdfRun{text.mid(from, end - from), fontSize});
    };
    for (auto it = markup.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        plain(match.capturedStart());
        // A group that took no part in the match has the start -1, which tells bold from code.
        if (match.capturedStart(1) >= 0)
            runs.append(PdfRun{match.captured(1), fontSize, true});
        else
            runs.append(PdfRun{match.captured(2), fontSize, false, pdfColors::kPromptLabel});
        from = match.capturedEnd();
    }
    plain(text.size());
    return runs;
}

void addPara(PdfBlockList &blocks, const QString &text, qreal fontSize, const QString &bullet, qreal indent)
{
    if (text.trimmed().isEmpty())
        return;
    constexpr qsizetype kLongest = 1200;
    constexpr qsizetype kShortest = 800;
    QStringList pieces;
    QString rest = text;
    while (rest.size() > kLongest) {
        // The search starts at 1200 itself, since a space there leaves a piece of exactly 1200
        // units. With the last space at 700, or none at all (-1), the cut is made at 1200.
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), kLongest);
        if (cut < kShortest)
            cut = kLongest;
        // Never between the two halves of a surrogate pair.
        if (cut > 0 && rest.at(cut - 1).isHighSurrogate() && rest.at(cut).isLowSurrogate())
            --cut;
        pieces.append(rest.left(cut));
        qsizetype next = cut;
        // The white space at the cut is dropped, so the next piece does not start with a gap. A
        // cut is at least 799, so the rest shrinks on every round and the loop ends.
        while (next < rest.size() && isSpaceUnit(rest.at(next)))
            ++next;
        rest = rest.mid(next);
    }
    pieces.append(rest);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Only the first piece carries the bullet; later ones keep the indent. The direction comes
        // from the piece alone.
        QList<PdfRun> runs = inlineSpans((i == 0 ? bullet : QString()) + pieces.at(i), fontSize);
        blocks.append(textBlock(std::move(runs), dirFor(pieces.at(i)), indent, 3));
    }
}

void addCodeLine(PdfBlockList &blocks, const QString &line)
{
    PdfBlock block;
    block.kind = PdfBlock::Kind::CodeLine;
    // A blank line is given a space, so it still has text to lay out inside the box.
    block.code = line.isEmpty() ? QStringLiteral(" ") : line;
    blocks.append(block);
}

void renderMarkdown(PdfBlockList &blocks, const QString &text)
{
    static const QRegularExpression ruleLine(QStringLiteral("^(---+|\\*\\*\\*+)$"));
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\s"));
    bool code = false;
    for (const QString &line : sanitize(text).split(QLatin1Char('\n'))) {
        QString right = line;
        // Only the right end is cut, which also removes the "\r" of a "\r\n" ending; code lines
        // keep their indentation.
        while (!right.isEmpty() && right.back().isSpace())
            right.chop(1);
        const QString bare = right.trimmed();
        // Tested before the code branch, or a fence could never be closed. The fence line itself,
        // with any language name, leaves only space, and a fence left open makes the rest of the
        // text code.
        if (bare.startsWith(QLatin1String("```"))) {
            code = !code;
            blocks.append(pdfSpace(code ? 6 : 8));
        } else if (code) {
            addCodeLine(blocks, right);
        } else if (bare.isEmpty()) {
            blocks.append(pdfSpace(6));
        } else if (bare.startsWith(QLatin1String("### "))) {
            addHeading(blocks, 6, bare.mid(4), 12, 3, bare);
        } else if (bare.startsWith(QLatin1String("## "))) {
            addHeading(blocks, 8, bare.mid(3), 13.5, 4, bare);
        } else if (bare.startsWith(QLatin1String("# "))) {
            addHeading(blocks, 10, bare.mid(2), 15, 4, bare);
        } else if (ruleLine.match(bare).hasMatch()) {
            blocks.append(pdfSpace(4));
            blocks.append(pdfRule(0.5, pdfColors::kMarkdownRule));
            blocks.append(pdfSpace(4));
        } else if (bare.startsWith(QLatin1String("- ")) || bare.startsWith(QLatin1String("* "))) {
            addPara(blocks, bare.mid(2), 11, QStringLiteral("-  "), 12);
        } else if (const QRegularExpressionMatch number = numbered.match(bare); number.hasMatch()) {
            // "12. Buy milk" matches up to 4 and gives "12.  " before "Buy milk"; "3.5 litres" has
            // no white space after its dot and stays a paragraph.
            addPara(blocks, bare.mid(number.capturedEnd()), 11, number.captured(1) + QStringLiteral(".  "), 12);
        } else {
            addPara(blocks, bare, 11);
        }
    }
}

PdfBlock pdfRule(qreal thickness, const QColor &color)
{
    PdfBlock block;
    block.kind = PdfBlock::Kind::Rule;
    // The page flow draws a thickness of 0 or less as 1 point.
    block.height = thickness;
    block.color = color;
    return block;
}
