#include "answer_table_writer.h"

#include "custom_code/functions/answer_run_format.h"
#include "custom_code/functions/answer_runs_writer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// The spacing of a table, in pixels: the same as the toolkit's HTML reader gives it.
constexpr qreal kTableMargin = 6; // above and below a table
constexpr qreal kCellPadding = 4;

// The direction of the first letter that has one.
std::optional<Qt::LayoutDirection> firstStrongDirection(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace

AnswerTableWriter::AnswerTableWriter(AnswerBlocksWriter &blocks, AnswerRunsWriter &runs, AnswerRunFormat &format)
    : m_blocks(blocks)
    , m_runs(runs)
    , m_format(format)
{
}

void AnswerTableWriter::enterTable(const MD_BLOCK_TABLE_DETAIL &detail)
{
    m_runs.flush();
    const int rows = int(detail.head_row_count + detail.body_row_count);
    const int columns = int(detail.col_count);
    if (rows <= 0 || columns <= 0)
        return;
    const AnswerInset outer = m_blocks.inset();
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Outset);
    format.setBorderBrush(Qt::darkGray);
    format.setCellSpacing(1); // the rules' pixel
    format.setCellPadding(kCellPadding);
    format.setHeaderRowCount(int(detail.head_row_count));
    format.setColumnWidthConstraints(QList<QTextLength>(columns));
    format.setTopMargin(kTableMargin);
    format.setBottomMargin(kTableMargin);
    format.setLeftMargin(outer.leftMargin());
    format.setRightMargin(outer.rightMargin());
    m_table = TableState{m_runs.cursor().insertTable(rows, columns, format), -1, -1, outer};
    m_blocks.setInset(AnswerInset());
}

void AnswerTableWriter::enterRow()
{
    if (m_table) {
        ++m_table->row;
        m_table->column = -1;
    }
}

void AnswerTableWriter::enterCell(bool header, MD_ALIGN align)
{
    m_runs.flush();
    if (!m_table || ++m_table->column >= m_table->table->columns() || m_table->row >= m_table->table->rows()) {
        m_skippedCell = true;
        return;
    }
    m_runs.enterCell(m_table->table->cellAt(m_table->row, m_table->column).firstCursorPosition());
    m_format.setHeaderCell(header);
    AnswerBlockSpec spec;
    switch (align) {
    case MD_ALIGN_LEFT:
        spec.format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case MD_ALIGN_CENTER:
        spec.format.setAlignment(Qt::AlignHCenter);
        break;
    case MD_ALIGN_RIGHT:
        spec.format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    default:
        spec.format.setAlignment(header ? Qt::AlignCenter : Qt::AlignLeft);
        break;
    }
    if (header)
        spec.charFormat.setFontWeight(QFont::Bold);
    m_blocks.openBlock(spec);
}

void AnswerTableWriter::leaveCell()
{
    m_runs.flush();
    m_format.setHeaderCell(false);
    m_skippedCell = false;
}

// Every cell takes the direction of the table's first letter, as the text of one
// paragraph does: its cells line up at one side, whichever letters each holds.
void AnswerTableWriter::leaveTable()
{
    if (!m_table)
        return;
    m_runs.flush();
    QTextTable *table = m_table->table;
    const QTextBlock first = table->document()->findBlock(table->firstPosition());
    const auto inTable = [table](const QTextBlock &block) {
        return block.isValid() && block.position() <= table->lastPosition();
    };
    std::optional<Qt::LayoutDirection> direction;
    for (QTextBlock block = first; inTable(block) && !direction; block = block.next())
        direction = firstStrongDirection(block.text());
    QTextBlockFormat cellDirection;
    cellDirection.setLayoutDirection(direction.value_or(Qt::LeftToRight));
    for (QTextBlock block = first; inTable(block); block = block.next())
        QTextCursor(block).mergeBlockFormat(cellDirection);
    // A right-to-left table stands where its text begins: at the right.
    if (direction == Qt::RightToLeft) {
        QTextTableFormat format = table->format();
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        table->setFormat(format);
    }
    // The answer goes on after the line that ends the table. That line stays empty,
    // unless the last cell was: then it takes what comes next (as the HTML reader did).
    QTextCursor after = table->lastCursorPosition();
    after.movePosition(QTextCursor::NextBlock);
    m_runs.leaveTable(after);
    m_blocks.setInset(m_table->outer);
    m_table.reset();
}
