/*
 * Keeps the text within its limit by checking each way of entering it before the base class or the
 * cursor inserts anything. Typing, pasting and input-method commits all go through fitted(), which
 * cuts to what room() allows. Separately, each change of the laid-out document size leads to
 * fitHeight(), which fixes the widget's height from sizeHint().
 */
#include "about_me_box.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>

AboutMeBox::AboutMeBox(QWidget *parent) : TsPlainTextField(parent)
{
    setObjectName(QStringLiteral("aboutMeBox"));
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &AboutMeBox::fitHeight);
    fitHeight();
}

int AboutMeBox::length() const
{
    return document()->characterCount() - 1; // less the closing paragraph mark
}

QSize AboutMeBox::sizeHint() const
{
    // One line of text still gets the height of 4, and 12 lines get the height of 8.
    const int lines = std::clamp(visualLineCount(), kMinLines, kMaxLines);
    const QMargins margins = contentsMargins();
    return {TsPlainTextField::sizeHint().width(), textHeightOfLines(lines) + margins.top() + margins.bottom()};
}

void AboutMeBox::fitHeight()
{
    setFixedHeight(sizeHint().height());
}

int AboutMeBox::room() const
{
    const QTextCursor cursor = textCursor();
    // Selected text counts as free because the insertion replaces it: with 3990 characters and 5
    // of them selected, 15 may go in.
    return kMaxLength - length() + (cursor.selectionEnd() - cursor.selectionStart());
}

QString AboutMeBox::fitted(const QString &text) const
{
    // room() is negative when the text is already over the limit, and left() would take a negative
    // count as the whole string.
    const int allowed = std::max(0, room());
    if (text.size() <= allowed)
        return text;
    QString cut = text.left(allowed);
    // The cut may fall between the halves of a surrogate pair; the lone first half goes too, so an
    // emoji of two units with room for one gives an empty string.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

void AboutMeBox::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
        // Keys without printable text, such as Backspace and the arrows, skip the check and keep
        // working in a full box.
        if (!typed.isEmpty() && (lineBreak || typed.at(0).isPrint()) && fitted(typed).size() < typed.size()) {
            event->accept(); // the box is full
            return;
        }
    }
    TsPlainTextField::keyPressEvent(event);
}

void AboutMeBox::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QString text = fitted(source->text());
    if (text.isEmpty())
        return;
    // insertText() replaces the cursor's selection, which is what room() counted on.
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void AboutMeBox::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = fitted(event->commitString());
    if (isReadOnly() || commit.size() == event->commitString().size()) {
        TsPlainTextField::inputMethodEvent(event);
        return;
    }
    // The event is rebuilt with the shorter commit; the composition text, its attributes and the
    // replacement range carry over unchanged.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(commit, event->replacementStart(), event->replacementLength());
    TsPlainTextField::inputMethodEvent(&cut);
}
