#pragma once

#include <QColor>
#include <QFont>
#include <QTextBrowser>
#include <QTextDocument>
#include <memory>

// An answer laid out for the screen. It loads no resource: an image or style sheet named
// in an answer is neither read from disk nor fetched.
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
    QColor rule; // table borders
};

// Renders the markdown (GitHub's dialect, with its tag filter) into a new document laid
// out at the given width, away from any widget: laying out inside a shown browser
// repaints and re-lays it out many times over.
std::unique_ptr<AnswerDocument> layOutAnswer(const QString &markdown, const AnswerLook &look, qreal width);

// Shows one laid-out answer at its full height (the pane's body scrolls, not the
// answer). Links go only to launchURL; nothing else is opened or loaded.
class AnswerBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit AnswerBrowser(QWidget *parent = nullptr);

    // Takes the document; the one shown before is deleted.
    void showDocument(std::unique_ptr<AnswerDocument> document);
    // The width a document must be laid out at to be shown without another layout.
    int layoutWidth() const { return viewport()->width(); }

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
};
