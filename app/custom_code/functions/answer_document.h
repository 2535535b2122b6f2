#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextDocument>

#include <memory>

// The longest run of characters without white space that an answer's text is laid out
// with. Laying out one unbroken run costs time that grows with the square of its
// length (a word of 250,000 characters took seconds, one of 1,000,000 minutes); with
// an invisible break after every so many characters the cost grows only with the
// length of the answer. Words of any language, and the addresses people write, are far
// shorter, so their shaping (the joining of Arabic letters above all) is never cut.
inline constexpr qsizetype kLongestUnbrokenRun = 1000;

// The deepest nesting of lists and quotes that an answer is laid out with. Reading the
// HTML of nested lists into the document costs time that grows with the square of
// their depth (4,000 levels, 8 KB of markdown, took 5 s). Deeper items are shown as
// lines of the deepest item kept; answers that people read nest a few levels at most.
inline constexpr int kDeepestNesting = 16;

// The document of one answer on screen. It loads no resource: an image or style sheet
// named in an answer is neither read from disk nor fetched (a plain document reads
// local files itself when nothing else gives them).
class AnswerDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit AnswerDocument(QObject *parent = nullptr);

    // Replaces the content with the answer: its markdown's HTML (markdownToHtml: raw
    // HTML as text, only web and mail links, no images), tables with a one-pixel
    // gap between their cells for the rules, lists and quotes nested at most
    // kDeepestNesting deep, and a zero-width space (U+200B) after every
    // kLongestUnbrokenRun characters of a longer run outside code blocks. Only the shown
    // text gains the breaks; the answer itself stays as it is. Lines wrap at word
    // boundaries, or anywhere within a word wider than the line. The layout happens when
    // the size is first asked for.
    void setAnswer(const QString &markdown);
    // A text taken from the shown answer less the breaks that setAnswer put in (when it
    // put any in, zero-width spaces of the answer's own go with them).
    QString withoutLayoutBreaks(QString shown) const;

    // The answer carries no colour of the look: its text takes the view's text colour,
    // and the view paints the links' colour and the table rules over the laid-out
    // answer, so that a change of look changes no line.
    //
    // Where the table rules run, in the document's coordinates: a pixel wide or high in
    // the gaps around and between the cells. Lays the document out if it is not.
    QList<QRectF> tableRules() const;
    // The links' text, each as a start and an end position.
    QList<std::pair<int, int>> linkRanges() const;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    bool m_breaksAdded = false;
};

// An answer laid out for the screen: its document, which has no parent and belongs to
// the thread that made it, where its table rules and links are, and its text.
struct LaidOutAnswer
{
    std::unique_ptr<AnswerDocument> document;
    QList<QRectF> rules;
    QList<std::pair<int, int>> links;
    QString plainText; // less the layout's breaks
};

// Reads the markdown into a new document with the font and lays it out at the width. Any
// thread may make an answer (the file threads do), then hand its document on with
// moveToThread.
LaidOutAnswer layOutAnswer(const QString &markdown, const QFont &font, int width);
