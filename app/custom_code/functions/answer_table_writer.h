#pragma once

#include "custom_code/functions/answer_blocks_writer.h"

#include <md4c.h>

#include <optional>

class AnswerRunFormat;
class AnswerRunsWriter;
class QTextTable;

// Writes an answer's tables: a one-pixel gap between the cells for the rules, header
// cells in bold, each cell aligned as its column asks, and every cell in the direction
// of the table's first letter (a right-to-left table stands at the right). Cells beyond
// the table's columns are left out.
class AnswerTableWriter
{
public:
    AnswerTableWriter(AnswerBlocksWriter &blocks, AnswerRunsWriter &runs, AnswerRunFormat &format);

    void enterTable(const MD_BLOCK_TABLE_DETAIL &detail);
    void enterRow();
    void enterCell(bool header, MD_ALIGN align);
    void leaveCell();
    void leaveTable();

    // Whether the text being read is in a cell that is left out.
    bool skipsText() const { return m_skippedCell; }

private:
    // The table being read, and where its text stood across the page (its cells begin
    // with no indent and no margin of their own).
    struct TableState
    {
        QTextTable *table;
        int row = -1;
        int column = -1;
        AnswerInset outer;
    };

    AnswerBlocksWriter &m_blocks;
    AnswerRunsWriter &m_runs;
    AnswerRunFormat &m_format;
    std::optional<TableState> m_table;
    bool m_skippedCell = false;
};
