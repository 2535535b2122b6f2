#include "answer_document.h"

#include "custom_code/functions/markdown_html.h"

namespace {

// Table rules are the table's background showing through one pixel between cells that
// are filled with the page colour. The same grid drawn as collapsed cell borders costs
// the text layout several times over: laying out and painting a table then looks up the
// neighbours of every cell edge.
QString withCellGrid(QString html)
{
    return html.replace(QStringLiteral("<table>"),
                        QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\">"));
}

} // namespace

void AnswerDocument::setAnswer(const QString &markdown)
{
    setHtml(withCellGrid(markdownToHtml(markdown)));
}

QVariant AnswerDocument::loadResource(int, const QUrl &)
{
    return {};
}
