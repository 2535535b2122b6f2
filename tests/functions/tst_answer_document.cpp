#include "custom_code/functions/answer_document.h"
#include "custom_code/functions/markdown_html.h"
#include "tessel/util/resource_font.h"

#include <QAbstractTextDocumentLayout>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>
#include <QThread>
#include <QtGui/private/qtextengine_p.h>

#include <algorithm>

namespace {

// The app's faces, as the screens draw with them: Epilogue, then Noto Naskh Arabic.
QFont appFont()
{
    registerBundledFonts();
    QFont font;
    font.setFamilies({QStringLiteral("Epilogue"), QStringLiteral("Noto Naskh Arabic")});
    font.setPixelSize(14);
    return font;
}

// The font engine that each piece of the document's lines is drawn with, in order, as
// a paint on this thread would take it: the paint shapes each piece again with the
// engine the layout gives it. An engine belongs to the thread whose font cache made it.
QList<QFontEngine *> enginesDrawnWith(const QTextDocument &document)
{
    QList<QFontEngine *> engines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextEngine *lines = block.layout()->engine();
        lines->itemize(); // as a paint does: a laid-out block keeps its lines, not its pieces
        for (const QScriptItem &piece : std::as_const(lines->layoutData->items))
            engines.append(lines->fontEngine(piece));
    }
    return engines;
}

// Each block of the document with where it lies, and each run of text with how it is
// drawn, one line each.
QStringList shape(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        lines.append(QStringLiteral("%1 at %2,%3 %4x%5")
                         .arg(block.text().trimmed())
                         .arg(box.x())
                         .arg(box.y())
                         .arg(box.width())
                         .arg(block.next().isValid() ? box.height() : 0)); // see below
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString text = it.fragment().text().trimmed();
            if (text.isEmpty())
                continue;
            lines.append(QStringLiteral("  %1: bold %2 italic %3 underline %4 families %5 link %6")
                             .arg(text)
                             .arg(format.fontWeight() >= QFont::Bold)
                             .arg(format.fontItalic())
                             .arg(format.fontUnderline())
                             .arg(format.fontFamilies().toStringList().join(u','))
                             .arg(format.anchorHref()));
        }
    }
    return lines;
}

// A table's cells, row by row.
QList<QList<QTextBlock>> cellsOf(const QTextDocument &document)
{
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    QList<QList<QTextBlock>> rows;
    for (int row = 0; table && row < table->rows(); ++row) {
        rows.append(QList<QTextBlock>());
        for (int column = 0; column < table->columns(); ++column)
            rows.last().append(table->cellAt(row, column).firstCursorPosition().block());
    }
    return rows;
}

} // namespace

class TestAnswerDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_fonts = answerFonts(appFont()); }

    // What an answer looked like when the toolkit's HTML reader read it in: the same
    // blocks in the same places, the same text drawn the same way. (The reader added a
    // space at the answer's end, so the last block's height is left out.)
    void looksAsTheHtmlReaderShowedIt_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("paragraphs and spans")
            << "Some *emphasis*, **strong**, ***both***, `code`, ~~struck~~, a [link](https://example.com \"t\"),\n"
               "<https://auto.example.com>, www.example.org and mail@example.com; a soft break and a hard  \n"
               "break. Entities: &copy; &amp; &lt;tag&gt; &#x41; &#0; &bogus;; <b>raw</b> and   spaces.\n\n"
               "[local](file:///etc/passwd) ![image *alt*](https://example.com/i.png) [![in](a.png)](https://x.y)";
        QTest::newRow("headings") << "# One\n\ntext\n\n## Two\n### Three\n#### Four\n##### Five\n###### Six\n\nend";
        QTest::newRow("lists")
            << "- one\n- **two**\n  - nested a\n  - nested b\n    - deeper\n- three\n\n1. first\n2. second\n\n   "
               "with a second paragraph\n\n3. third\n\n- [ ] open\n- [x] done\n\nafter";
        QTest::newRow("quotes") << "> quoted\n> more\n>\n> > nested\n\n- a\n  > in an item\n- b\n\n> - listed\n> - "
                                   "too\n\nafter";
        QTest::newRow("code") << "```python\ndef f(x):\n\treturn x  # c\n```\n\n    indented\n\n> ```\n> in a "
                                 "quote\n> ```\n\nafter";
        QTest::newRow("tables")
            << "before\n\n| Product | Units | Cost |\n|---|---:|:---:|\n| Line *a* | 100 | $3.00 |\n| Long name that "
               "wraps over two lines here | 9 | [x](https://x.y) |\n\n| a |\n|---|\n|  |\n\nafter an empty cell\n\n- | "
               "in "
               "|\n  |---|\n  | item |\n\nend";
        QTest::newRow("rules and breaks")
            << "a\n\n---\n\n***\n\n" + QString(2500, u'x') + QStringLiteral(" ") + QString(1200, u'y') + "\n\nend";
    }
    void looksAsTheHtmlReaderShowedIt()
    {
        QFETCH(QString, markdown);
        const LaidOutAnswer written = layOutAnswer(markdown, m_fonts, 400);

        QTextDocument read;
        read.setDocumentMargin(0);
        read.setDefaultFont(m_fonts.text);
        QTextOption option = read.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        read.setDefaultTextOption(option);
        read.setDefaultStyleSheet(QStringLiteral("table { margin-top: 6px; margin-bottom: 6px; }"));
        read.setTextWidth(400);
        // As it was given: the cell grid, and the same layout breaks where the answer has them.
        QString html = markdownToHtml(markdown).replace(
            QStringLiteral("<table>"), QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\">"));
        for (QTextBlock block = written.document->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            if (text.contains(QChar(0x200B)))
                html.replace(QString(text).remove(QChar(0x200B)), text);
        }
        read.setHtml(html);
        QCOMPARE(shape(*written.document), shape(read));
    }

    // An answer laid out on another thread and handed over draws with this thread's
    // font engines only: an engine of that thread goes with the thread, and drawn after
    // it, it corrupts the heap (or crashes). The maker stays until the engines are
    // compared, so that those it holds are still its own.
    void handedOverAnswerHoldsNoFontOfItsThread()
    {
        const QString markdown = QStringLiteral("Plain words, **bold**, `code` and مرحبا بكم.\n\n"
                                                "| a | b |\n|---|---|\n| 1 | [two](https://example.com) |\n");
        const LaidOutAnswer local = layOutAnswer(markdown, m_fonts, 400);
        const QList<QFontEngine *> ours = enginesDrawnWith(*local.document);
        QVERIFY(ours.size() > 5);

        LaidOutAnswer made;
        QSemaphore handedOver;
        QSemaphore compared;
        QThread *maker = QThread::create([&, here = QThread::currentThread()] {
            made = layOutAnswer(markdown, m_fonts, 400);
            made.document->moveToThread(here);
            handedOver.release();
            compared.acquire();
        });
        maker->start();
        handedOver.acquire();
        const QList<QFontEngine *> theirs = enginesDrawnWith(*made.document);
        made.document.reset();
        compared.release();
        QVERIFY(maker->wait(60000));
        delete maker;
        QCOMPARE(theirs, ours);
    }

    // A table's cells take the direction of its first letter, whatever letters each
    // holds, and line up at that side, as the table itself does; the cells of a row share
    // one baseline, though Arabic letters reach higher above it than Latin ones and code.
    void cellsTakeTheTablesDirectionAndOneBaseline_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("Arabic") << "| النموذج | السعر | الترتيب | الوصف |\n|---|---|---|---|\n"
                                   "| Claude 3.5 Sonnet | $3.00 | 9 | نموذج قوي |\n"
                                   "| نموذج آخر | `$1.50` | ٢ | fast |\n"
                                << Qt::RightToLeft;
        QTest::newRow("English") << "| Model | Price | Rank | Note |\n|---|---|---|---|\n"
                                    "| نموذج | $3.00 | 9 | fast |\n"
                                    "| Claude 3.5 Sonnet | `$1.50` | ٢ | سريع |\n"
                                 << Qt::LeftToRight;
    }
    void cellsTakeTheTablesDirectionAndOneBaseline()
    {
        QFETCH(QString, table);
        QFETCH(Qt::LayoutDirection, direction);
        const int width = 600;
        const LaidOutAnswer answer = layOutAnswer(table, m_fonts, width);
        QAbstractTextDocumentLayout *layout = answer.document->documentLayout();
        const QList<QList<QTextBlock>> rows = cellsOf(*answer.document);
        QCOMPARE(rows.size(), 3);
        QList<qreal> rules; // the rows' rules, from the top
        for (const QRectF &rule : answer.rules) {
            if (rule.height() == 1)
                rules.append(rule.top());
        }
        std::sort(rules.begin(), rules.end());
        QCOMPARE(rules.size(), rows.size() + 1);
        qreal leftmost = 1e9;
        qreal rightmost = -1e9;
        for (const QRectF &rule : answer.rules) {
            leftmost = qMin(leftmost, rule.left());
            rightmost = qMax(rightmost, rule.right());
        }
        QVERIFY(rightmost - leftmost < 0.9 * width); // narrower than the answer
        if (direction == Qt::RightToLeft)
            QVERIFY2(qAbs(rightmost - width) < 1, qPrintable(QString::number(rightmost)));
        else
            QVERIFY2(qAbs(leftmost) < 1, qPrintable(QString::number(leftmost)));
        for (int row = 0; row < rows.size(); ++row) {
            QList<qreal> baselines;
            for (const QTextBlock &cell : rows[row]) {
                QCOMPARE(cell.textDirection(), direction);
                const QRectF box = layout->blockBoundingRect(cell);
                const QTextLine line = cell.layout()->lineAt(0);
                baselines.append(box.top() + line.y() + line.ascent());
                // Between the rules of its row, however much lower it begins.
                QVERIFY(box.top() > rules[row] && box.bottom() < rules[row + 1]);
                if (row == 0) // headings are centred
                    continue;
                const QRectF text = line.naturalTextRect();
                if (direction == Qt::RightToLeft)
                    QVERIFY2(qAbs(text.right() - box.width()) < 1, qPrintable(cell.text()));
                else
                    QVERIFY2(qAbs(text.left()) < 1, qPrintable(cell.text()));
            }
            for (qreal baseline : baselines)
                QVERIFY2(qAbs(baseline - baselines.first()) < 0.1, qPrintable(rows[row].first().text()));
        }
    }

private:
    AnswerFonts m_fonts;
};

QTEST_MAIN(TestAnswerDocument)
#include "tst_answer_document.moc"
