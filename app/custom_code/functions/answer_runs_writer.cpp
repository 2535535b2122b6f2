/*
 * Gathers an answer's text into runs of one format and inserts each run at the cursor in one go.
 * addText sends code to appendCode and other text to appendText, which collapses white space and
 * breaks up long runs. Both fetch the format first, and a new format, a new block or a caller's
 * flush writes out what is pending. The space and run-length state lasts from one call to the
 * next, since md4c may deliver a line in several pieces.
 */
#include "answer_runs_writer.h"

#include "custom_code/functions/answer_markdown_reader.h"
#include "custom_code/functions/answer_run_format.h"
#include "custom_code/functions/markdown_written_text.h"

#include <QTextBlockFormat>

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kReplacement = 0xFFFD;

bool collapses(QChar c)
{
    // U+2028 in the answer's text counts as white space and collapses; U+2029 is left out because
    // appendText begins a new block at it.
    return c.isSpace() && c != QChar::Nbsp && c != QChar::ParagraphSeparator;
}

// Whether a break may stand before c: never inside a surrogate pair, nor before a mark
// or a joiner that belongs to the character before it.
bool mayBreakBefore(QChar c, QChar previous)
{
    return !c.isLowSurrogate() && !c.isMark() && c.unicode() != 0x200D && previous.unicode() != 0x200D;
}

} // namespace

AnswerRunsWriter::AnswerRunsWriter(QTextDocument *document, AnswerRunFormat &format)
    : m_format(format)
    , m_cursor(document)
{
}

void AnswerRunsWriter::addText(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size)
{
    switch (type) {
    case MD_TEXT_NULLCHAR:
        appendText(QString(QChar(kReplacement)));
        break;
    case MD_TEXT_BR:
        if (m_format.inImage())
            appendText(u" ");
        else
            appendLineSeparator();
        break;
    case MD_TEXT_SOFTBR:
        // The newline goes through the collapsing, so a soft break becomes one space, or nothing
        // after a space.
        appendText(u"\n");
        break;
    case MD_TEXT_ENTITY:
        appendText(entityText(text, size));
        break;
    default:
        if (m_format.inCodeBlock())
            appendCode(QString::fromUtf8(text, qsizetype(size)));
        else
            appendText(QString::fromUtf8(text, qsizetype(size)));
        break;
    }
}

void AnswerRunsWriter::appendText(QStringView text)
{
    takeFormat();
    for (const QChar c : text) {
        if (collapses(c)) {
            m_run = 0;
            if (m_dropSpace)
                continue;
            // Stays set across calls, so a space on each side of a change of format still gives
            // one space.
            m_dropSpace = true;
            append(u' ');
            continue;
        }
        if (c == QChar::ParagraphSeparator) {
            newLineBlock();
            continue;
        }
        m_dropSpace = false;
        // The answer's own zero-width space already lets the line break, so the count starts
        // afresh.
        if (c == kZeroWidthSpace) {
            m_run = 0;
        } else {
            // After 1000 characters the 1001st gets the break before it and the count restarts. If
            // that one is a combining mark, the count runs on to the next character that allows a
            // break. The count is in UTF-16 units, so a surrogate pair adds two.
            if (m_run >= kLongestUnbrokenRun && mayBreakBefore(c, m_previous)) {
                m_pending.append(QChar(kZeroWidthSpace));
                m_breaksAdded = true;
                m_run = 0;
            }
            ++m_run;
        }
        append(c);
    }
}

void AnswerRunsWriter::appendCode(QStringView text)
{
    takeFormat();
    for (const QChar c : text) {
        if (c == u'\n' || c == QChar::ParagraphSeparator)
            newLineBlock();
        else if (c != u'\r')
            append(c);
    }
}

void AnswerRunsWriter::appendLineSeparator()
{
    takeFormat();
    append(QChar(kLineSeparator));
    m_dropSpace = true;
    // Has to come after append, which marks the line as holding text.
    m_lineHasText = false;
    m_run = 0;
}

// Ends the line's block and begins the next with its format; the margin below goes to
// the last of them.
void AnswerRunsWriter::newLineBlock()
{
    flush();
    QTextBlockFormat format = m_cursor.blockFormat();
    // Of three lines made from one block, the first keeps the top margin, the last the bottom one
    // and the middle neither, so no gaps open between them.
    if (format.hasProperty(QTextFormat::BlockBottomMargin)) {
        QTextBlockFormat above = format;
        above.clearProperty(QTextFormat::BlockBottomMargin);
        m_cursor.setBlockFormat(above);
    }
    format.clearProperty(QTextFormat::BlockTopMargin);
    m_cursor.insertBlock(format, m_pendingFormat);
    m_blockEmpty = false;
    m_lineHasText = false;
    m_dropSpace = !m_format.inCodeBlock();
    m_run = 0;
}

void AnswerRunsWriter::takeFormat()
{
    const std::optional<QTextCharFormat> format = m_format.takeChange();
    // An equal format does not split the run, as when a span opens and closes without text.
    if (!format || *format == m_pendingFormat)
        return;
    flush();
    m_pendingFormat = *format;
}

void AnswerRunsWriter::flush()
{
    // Callers flush before they move the cursor, or the pending text would land in the wrong
    // block; with nothing pending it does nothing.
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, m_pendingFormat);
    m_pending.clear();
}
