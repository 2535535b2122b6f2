/*
 * Measures a plain text field in visual lines, as wrapped by the document's layout, so that its
 * height can follow its content.
 */
#include "ts_plain_text_field.h"

#include "field_direction.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

TsPlainTextField::TsPlainTextField(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    emptyFieldFollowsInterface(this);
}

int TsPlainTextField::visualLineCount() const
{
    int lines = 0;
    // A block not laid out yet has no lines and counts as one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return lines;
}

int TsPlainTextField::textHeightOfLines(int lines) const
{
    document()->documentLayout()->documentSize(); // lays the text out
    qreal height = 2 * document()->documentMargin();
    int counted = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && counted < lines; block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount() && counted < lines; ++i, ++counted)
            height += layout->lineAt(i).height();
    }
    // Lines beyond the text are estimated: asking for 5 when 3 are laid out adds two line spacings
    // to the measured height, which is rounded up first.
    return int(std::ceil(height)) + (lines - counted) * fontMetrics().lineSpacing();
}
