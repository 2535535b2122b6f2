/*
 * Keeps the whole text apart from the shown one and cuts it anew when the text, width, font or
 * style changes.
 */
#include "elided_label.h"

#include <QEvent>

ElidedLabel::ElidedLabel(QWidget *parent) : TsLabel(parent)
{
    // The text never asks for width: a long one must not widen what holds it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    setAccessibleName(text);
    showFitted();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    TsLabel::resizeEvent(event);
    showFitted();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    TsLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        showFitted();
}

void ElidedLabel::showFitted()
{
    // Margins can make the contents width negative, hence the floor of 0. Setting only a changed
    // text avoids needless layout requests.
    const QString fitted = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(contentsRect().width(), 0));
    if (fitted != text())
        setText(fitted);
}
