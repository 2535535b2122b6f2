#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <md4c.h>

class AnswerRunFormat;
class QTextDocument;

// Writes an answer's text at its cursor, gathered into runs of one format
// (AnswerRunFormat), as the toolkit's HTML reader took it: white space collapsed to one
// space and none at the start of a line, a paragraph separator beginning a new block, a
// code block's lines each a block of its own with their spaces kept. A zero-width space
// (U+200B) goes after every kLongestUnbrokenRun characters of a longer run outside code
// blocks. The blocks and tables writers move the cursor and say what they did to the
// block at it.
class AnswerRunsWriter
{
public:
    AnswerRunsWriter(QTextDocument *document, AnswerRunFormat &format);

    // md4c's text, in the block at the cursor.
    void addText(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size);
    // A break to a new line of the same block (U+2028).
    void appendLineSeparator();

    // Takes the format for the text that comes next; text gathered in another format is
    // written first.
    void takeFormat();
    // Writes the text gathered so far.
    void flush();

    QTextCursor &cursor() { return m_cursor; }
    // Whether the block at the cursor holds nothing yet.
    bool blockEmpty() const { return m_blockEmpty; }
    // Whether the line at the cursor holds text (since its block or its last line
    // separator began).
    bool lineHasText() const { return m_lineHasText; }
    // Whether a zero-width space went into a long run.
    bool breaksAdded() const { return m_breaksAdded; }

    // A block that holds nothing yet begins at the cursor.
    void blockBegun()
    {
        m_blockEmpty = true;
        m_dropSpace = true;
        m_lineHasText = false;
        m_run = 0;
    }
    // A rule was written at the cursor: its block holds no line of text.
    void ruleWritten()
    {
        m_blockEmpty = false;
        m_lineHasText = false;
    }
    // The cursor goes to the empty block of a table's cell.
    void enterCell(const QTextCursor &cell)
    {
        m_cursor = cell;
        m_blockEmpty = true;
    }
    // The cursor goes to the block after a table, which holds no line of text.
    void leaveTable(const QTextCursor &after)
    {
        m_cursor = after;
        m_lineHasText = false;
    }

private:
    void appendText(QStringView text);
    void appendCode(QStringView text);
    void append(QChar c)
    {
        m_pending.append(c);
        m_previous = c;
        m_blockEmpty = false;
        m_lineHasText = true;
    }
    void newLineBlock();

    AnswerRunFormat &m_format;
    QTextCursor m_cursor;
    bool m_blockEmpty = true;
    bool m_lineHasText = false;

    // Text not yet written, all in one format
    QString m_pending;
    QTextCharFormat m_pendingFormat;
    bool m_dropSpace = true;
    QChar m_previous;
    qsizetype m_run = 0;
    bool m_breaksAdded = false;
};
