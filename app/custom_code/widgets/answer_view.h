#pragma once

#include "custom_code/functions/answer_document.h"

#include <QColor>
#include <QFont>
#include <QTextBrowser>
#include <optional>

struct AnswerLook
{
    QFont font;
    QColor text;
    QColor link;
    QColor rule; // table rules
    QColor page; // behind the answer, and so inside table cells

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
    void resizeEvent(QResizeEvent *event) override;
    // A copied selection leaves out the breaks that the layout put into long words.
    QMimeData *createMimeDataFromSelection() const override;

private:
    void setLook(const AnswerLook &look);
    // The shown answer's colours from one look to the other, its layout kept.
    void recolour(const AnswerLook &from, const AnswerLook &to);
    void fitHeight();

    AnswerDocument *m_document;
    std::optional<AnswerLook> m_look;
    QString m_markdown; // the answer shown
};
