/*
 * Fixes how a label reads its text before any text is set, and makes tooltips literal.
 */
#include "ts_label.h"

#include <QTextDocument>

TsLabel::TsLabel(QWidget *parent, Format format) : QLabel(parent)
{
    setTextFormat(format == OwnMarkup ? Qt::RichText : Qt::PlainText);
}

TsLabel::TsLabel(const QString &text, QWidget *parent, Format format) : TsLabel(parent, format)
{
    setText(text);
}

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // The paragraph tag makes Qt read the escaped text as markup, which restores its characters;
    // pre-wrap keeps spaces and line breaks.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
