#pragma once

#include "custom_code/functions/answer_document.h"

#include <QColor>
#include <QFont>
#include <QTextBrowser>
#include <optional>

// How an answer looks. Only the font is the document's; the colours are the view's, so a
// change of them repaints the answer and lays out nothing. The pane shows through behind
// the answer and inside its table cells.
struct AnswerLook
{
    QFont font;
    QColor text;
    QColor link;
    QColor rule; // table rules

    bool operator==(const AnswerLook &) const = default;
};

// Shows one answer at its full height (the pane's body scrolls, not the answer). Links go
// only to launchURL; nothing is loaded.
class AnswerBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit AnswerBrowser(QWidget *parent = nullptr);

    // Renders the markdown (AnswerDocument::setAnswer) into the browser's one document,
    // laid out once at the given width, which is the width the browser shows it at.
    // (Setting a new document into the browser lays it out twice more.)
    void showAnswer(const QString &markdown, const AnswerLook &look, int width);
    // The width an answer is laid out at, once the browser has its size.
    int layoutWidth() const { return viewport()->width(); }

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A copied selection leaves out the breaks that the layout put into long words.
    QMimeData *createMimeDataFromSelection() const override;

private:
    // The look's colours: the text's through the palette, the links' as selections
    // painted over them.
    void setColours(const AnswerLook &look);
    void fitHeight();

    AnswerDocument *m_document;
    std::optional<AnswerLook> m_look;
    QString m_markdown;    // the answer shown
    QList<QRectF> m_rules; // the table rules at the answer's layout
};
