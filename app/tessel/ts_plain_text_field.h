#pragma once

#include <QTextEdit>

// A field of several lines that holds plain text only: a paste or drop of formatted text
// arrives as its plain text. Unlike a plain-text editor, whose layout sets every
// paragraph at the left, each paragraph stands in its own text's direction, and the
// empty field in the interface's (emptyFieldFollowsInterface).
class TsPlainTextField : public QTextEdit
{
    Q_OBJECT
public:
    explicit TsPlainTextField(QWidget *parent = nullptr);

    // The lines the text takes on screen: a wrapped paragraph counts each of its lines,
    // an empty one counts one.
    int visualLineCount() const;
    // The height that the first `lines` visual lines take as laid out, with the document's
    // margins: a line of Arabic stands taller than one of Latin letters. Lines the text
    // does not reach count at the font's line spacing.
    int textHeightOfLines(int lines) const;
};
