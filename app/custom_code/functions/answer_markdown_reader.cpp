/*
 * Turns markdown into the content of a QTextDocument by handing on md4c's parse events as they
 * come. Table events go to the table writer, other blocks to the blocks writer, spans to the run
 * format and text to the runs writer. These share one format and one cursor, so text lands
 * wherever the last block or cell event left the cursor.
 */
#include "answer_markdown_reader.h"

#include "custom_code/functions/answer_blocks_writer.h"
#include "custom_code/functions/answer_run_format.h"
#include "custom_code/functions/answer_runs_writer.h"
#include "custom_code/functions/answer_table_writer.h"
#include "custom_code/functions/markdown_html.h"
#include "custom_code/functions/md4c_callbacks.h"

#include <QByteArray>
#include <QTextCursor>

namespace {

// md4c's parse of an answer, handed to the writers of its blocks, tables and text.
class AnswerReader
{
public:
    AnswerReader(QTextDocument *document, QString codeFamily)
        : m_format(std::move(codeFamily))
        , m_runs(document, m_format)
        , m_blocks(m_runs, m_format)
        , m_table(m_blocks, m_runs, m_format)
    {
    }

    bool write(const QString &markdown)
    {
        const QByteArray source = markdown.toUtf8();
        // A copy opens and closes the edit block, because tables replace the writer's own cursor
        // during the parse.
        QTextCursor edit = m_runs.cursor();
        edit.beginEditBlock(); // the layout hears of the whole answer once
        parseMarkdown(source, answerMarkdownFlags(), *this);
        // The runs writer holds text back until something flushes it, so the last run may still be
        // waiting here.
        m_runs.flush();
        edit.endEditBlock();
        return m_runs.breaksAdded();
    }

    // md4c's callbacks (parseMarkdown)

    void enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        switch (type) {
        case MD_BLOCK_TABLE:
            m_table.enterTable(*static_cast<MD_BLOCK_TABLE_DETAIL *>(detail));
            break;
        case MD_BLOCK_TR:
            m_table.enterRow();
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            m_table.enterCell(type == MD_BLOCK_TH, static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align);
            break;
        default:
            m_blocks.enterBlock(type, detail);
            break;
        }
    }

    void leaveBlock(MD_BLOCKTYPE type)
    {
        switch (type) {
        case MD_BLOCK_TABLE:
            m_table.leaveTable();
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            m_table.leaveCell();
            break;
        default:
            m_blocks.leaveBlock(type);
            break;
        }
    }

    void enterSpan(MD_SPANTYPE type, void *detail)
    {
        // An image's description keeps the format in force where the image begins.
        if (type == MD_SPAN_IMG && !m_format.inImage())
            m_runs.takeFormat();
        // Must follow takeFormat, since takeChange gives nothing once an image is open: for an
        // image inside strong text, the bold is fetched first and the description comes out bold.
        m_format.enterSpan(type, detail);
    }

    void leaveSpan(MD_SPANTYPE type) { m_format.leaveSpan(type); }

    void addText(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size)
    {
        // Only the text of a left-out cell is dropped; its spans still reach the format, so their
        // counts stay balanced.
        if (!m_table.skipsText())
            m_runs.addText(type, text, size);
    }

private:
    // The order matters: each writer is constructed with references to members declared above it.
    AnswerRunFormat m_format;
    AnswerRunsWriter m_runs;
    AnswerBlocksWriter m_blocks;
    AnswerTableWriter m_table;
};

} // namespace

bool writeAnswerMarkdown(QTextDocument *document, const QString &markdown, const QString &codeFamily)
{
    return AnswerReader(document, codeFamily).write(markdown);
}
