#pragma once

#include "custom_code/functions/answer_document.h"

#include <QColor>
#include <QFont>
#include <QTextCursor>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class QMimeData;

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

// Shows one answer at its full height (the pane's body scrolls, not the answer). The
// answer is read in and laid out on a file thread; the view keeps showing what it showed
// until the new answer is ready, and a newer answer supersedes one still being made.
// Text can be selected with the mouse and copied (Ctrl+C, the context menu) without the
// layout's breaks; links go only to launchURL; nothing is loaded.
class AnswerView : public QWidget
{
    Q_OBJECT
public:
    explicit AnswerView(QWidget *parent = nullptr);
    ~AnswerView() override;

    // Shows the markdown (AnswerDocument::setAnswer) laid out at the given width, which is
    // the width the view shows it at. The same answer at the same width and font only
    // takes the look's colours, at once.
    void showAnswer(const QString &markdown, const AnswerLook &look, int width);
    // The width an answer is laid out at, once the view has its size.
    int layoutWidth() const { return width(); }
    // The answer shown (an answer still being made is not).
    const QString &shownMarkdown() const { return m_markdown; }
    bool isMakingAnswer() const { return m_making != m_shown; }

    QTextDocument *document() const { return m_document.get(); }
    QString toPlainText() const { return m_document->toPlainText(); }
    QTextCursor textCursor() const { return m_selection; }
    void selectAll();
    void copy() const;

signals:
    // A link of the shown answer was clicked; the view hands it to launchURL.
    void anchorClicked(const QUrl &url);
    // The answer asked for last is shown.
    void answerShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Lays the answer out on a file thread and shows it when it is the newest asked for.
    void makeAnswer(const QString &markdown, const QFont &font, int width);
    void adopt(LaidOutAnswer answer, const QString &markdown);
    void setColours(const AnswerLook &look);
    // The position in the answer under a point of the view, or -1.
    int positionAt(QPoint point) const;
    // The selection as it is copied, HTML and plain text, less the breaks the layout put
    // into long words; and the same as data for the system's selection.
    std::pair<QString, QString> copiedSelection() const;
    QMimeData *selectionData() const;

    std::unique_ptr<AnswerDocument> m_document;
    QList<QRectF> m_rules; // the table rules at the answer's layout
    QList<std::pair<int, int>> m_links;
    std::optional<AnswerLook> m_look;
    QString m_markdown;       // the answer shown
    QString m_wantedMarkdown; // the answer shown or being made
    int m_wantedWidth = -1;
    QTextCursor m_selection;
    QString m_pressedLink; // the link under the press that may become a click
    bool m_selecting = false;
    // The answer made last and the one shown; makers of older answers give theirs up.
    quint64 m_making = 0;
    quint64 m_shown = 0;
    std::shared_ptr<std::atomic<quint64>> m_latest;
};
