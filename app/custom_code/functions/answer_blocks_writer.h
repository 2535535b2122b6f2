#pragma once

#include <QPointer>
#include <QTextBlock>
#include <QTextFormat>
#include <QTextList>

#include <md4c.h>

#include <vector>

class AnswerRunFormat;
class AnswerRunsWriter;

// What a block asks for: its margins above and below, and formats of its own.
struct AnswerBlockSpec
{
    AnswerBlockSpec(qreal top = 0, qreal bottom = 0) : top(top), bottom(bottom) { }

    qreal top;
    qreal bottom;
    QTextBlockFormat format;
    QTextCharFormat charFormat;
    bool listItem = false;
};

// Where an answer's text stands across the page: inside how many kept lists, and the
// margin on either side of the kept quotes around it.
struct AnswerInset
{
    int indent = 0;
    qreal sides = 0;

    qreal leftMargin() const;
    qreal rightMargin() const { return sides; }
};

// Writes an answer's blocks: paragraphs, headings, code blocks, rules, and lists and
// quotes nested at most kDeepestNesting deep (the items of deeper lists are lines of the
// deepest item kept). Blocks follow the rules of the toolkit's HTML reader: a block that
// is still empty when the next begins (a list item before its first paragraph, a quote
// before its first line) becomes that block, taking the larger top margin and the new
// bottom one.
class AnswerBlocksWriter
{
public:
    AnswerBlocksWriter(AnswerRunsWriter &runs, AnswerRunFormat &format);

    // md4c's blocks; those of tables are not written here.
    void enterBlock(MD_BLOCKTYPE type, void *detail);
    void leaveBlock(MD_BLOCKTYPE type);

    // Begins a block, or makes the empty one before it this block.
    void openBlock(const AnswerBlockSpec &spec);

    AnswerInset inset() const { return m_inset; }
    void setInset(AnswerInset inset) { m_inset = inset; }

private:
    // A list or a quote being read.
    struct Container
    {
        MD_BLOCKTYPE type = MD_BLOCK_DOC;
        bool kept = true;    // false beyond kDeepestNesting: its items are lines of the deepest kept one
        bool nested = false; // a list inside another list has no margins of its own
        QTextListFormat format;
        // Made with the first item; gone when a list inside took its only item's block.
        QPointer<QTextList> list;
        QTextBlock lastItem;
    };

    void enterHeading(int level);
    void leaveCode();
    void enterContainer(MD_BLOCKTYPE type);
    void leaveContainer();
    void enterItem();
    void addRule();
    bool isItemOfInnermostList(const QTextBlock &block) const;

    AnswerRunsWriter &m_runs;
    AnswerRunFormat &m_format;
    std::vector<Container> m_containers;
    int m_depth = 0; // of lists and quotes, kept or not
    AnswerInset m_inset;
};
