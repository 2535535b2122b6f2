#pragma once

#include <QString>
#include <QTextDocument>

// The document of one answer on screen. It loads no resource: an image or style sheet
// named in an answer is neither read from disk nor fetched (a plain document reads
// local files itself when nothing else gives them).
class AnswerDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    // Replaces the content with the answer: its markdown's HTML (markdownToHtml: raw
    // HTML as text, only web and mail links, no images) with table rules drawn as the
    // table's background between cells. The layout happens when the size is first
    // asked for.
    void setAnswer(const QString &markdown);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
