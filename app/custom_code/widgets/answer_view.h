#pragma once

#include <QColor>
#include <QFont>
#include <QTextBrowser>
#include <QTextDocument>
#include <optional>

// The browser's document. It loads no resource: an image or style sheet named in an
// answer is neither read from disk nor fetched (a plain document reads local files itself
// when its browser gives nothing).
class AnswerDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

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

    // Renders the markdown (GitHub's dialect, with its tag filter) into the browser's one
    // document, laid out once at the given width, which is the width the browser shows it
    // at. (Setting a new document into the browser lays it out twice more.)
    void showAnswer(const QString &markdown, const AnswerLook &look, int width);
    // The width an answer is laid out at, once the browser has its size.
    int layoutWidth() const { return viewport()->width(); }

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    std::optional<AnswerLook> m_look;
};
