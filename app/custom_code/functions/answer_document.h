#pragma once

#include "custom_code/functions/answer_markdown_reader.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextDocument>

#include <memory>

// The fonts an answer is laid out in, as values: the thread that lays it out reads no
// font of the application or of the system's look itself (the interface thread may
// replace those while it works).
struct AnswerFonts
{
    QFont text;
    QString codeFamily;

    bool operator==(const AnswerFonts &) const = default;
};

// The text font with the system's fixed-pitch family for code. Interface thread only.
AnswerFonts answerFonts(const QFont &text);

// The document of one answer on screen. It loads no resource: an image or style sheet
// named in an answer is neither read from disk nor fetched (a plain document reads
// local files itself when nothing else gives them).
class AnswerDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit AnswerDocument(QObject *parent = nullptr);

    // Replaces the content with the answer as writeAnswerMarkdown writes it, code in the
    // family given. Only the shown text gains the layout's breaks; the answer itself
    // stays as it is. Lines wrap at word boundaries, or anywhere within a word wider than
    // the line. The layout happens when the size is first asked for.
    void setAnswer(const QString &markdown, const QString &codeFamily);
    // A text taken from the shown answer less the breaks that setAnswer put in (when it
    // put any in, zero-width spaces of the answer's own go with them).
    QString withoutLayoutBreaks(QString shown) const;

    // Lays the document out with the cells of each table row on one baseline: a cell
    // whose first line reaches less high above it than another's of its row (Latin
    // letters beside Arabic ones, whose font reaches higher) begins that much lower.
    void alignRowBaselines();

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

// Writes the markdown into a new document in the fonts and lays it out at the width.
// Any thread may make an answer (the file threads do), then hand its document on with
// moveToThread: what the layout keeps of the fonts it was shaped with is dropped before
// it returns.
LaidOutAnswer layOutAnswer(const QString &markdown, const AnswerFonts &fonts, int width);
