/*
 * Compares the HTML made from Markdown, character by character, with the expected text, line
 * breaks included. The first test covers formatting, links and raw HTML in a table of cases,
 * called without image folders; the second builds a temporary folder tree and checks which image
 * addresses survive when a folder is named. What is refused does not vanish: tags show as escaped
 * text, and links and images leave their label or alternative text.
 */
#include "custom_code/functions/markdown_html.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestMarkdownHtml : public QObject
{
    Q_OBJECT
private slots:
    // Markdown itself renders as GitHub's dialect does; raw HTML and addresses do not.
    void markdownRenders_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");
        QTest::newRow("emphasis and code") << "*a* **b** ~~c~~ `d<e`"
                                           << "<p><em>a</em> <strong>b</strong> <del>c</del> <code>d&lt;e</code></p>\n";
        QTest::newRow("list") << "- one\n- two"
                              << "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n";
        // The box is written as disabled, so a reader of the answer cannot tick it.
        QTest::newRow("task list") << "- [x] done"
                                   << "<ul>\n<li class=\"task-list-item\"><input type=\"checkbox\" "
                                      "class=\"task-list-item-checkbox\" disabled checked>done</li>\n</ul>\n";
        QTest::newRow("table") << "| a |\n|---|\n| 1 |"
                               << "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n"
                                  "</tr>\n</tbody>\n</table>\n";
        QTest::newRow("code block") << "```js\nx < 1\n```"
                                    << "<pre><code class=\"language-js\">x &lt; 1\n</code></pre>\n";
        QTest::newRow("links")
            << "[a](https://x.test/?q=1&r=2 \"t\") <http://x.test> www.x.test b@x.test [m](MAILTO:b@x.test)"
            << "<p><a href=\"https://x.test/?q=1&amp;r=2\" title=\"t\">a</a> "
               "<a href=\"http://x.test\">http://x.test</a> "
               "<a href=\"http://www.x.test\">www.x.test</a> "
               "<a href=\"mailto:b@x.test\">b@x.test</a> <a href=\"MAILTO:b@x.test\">m</a></p>\n";
        // Nothing of an answer becomes markup, an address to follow or a resource to load.
        QTest::newRow("nested tables") << QStringLiteral("<table><tr><td>").repeated(3) + "x"
                                       << "<p>&lt;table&gt;&lt;tr&gt;&lt;td&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;&lt;"
                                          "table&gt;&lt;tr&gt;&lt;td&gt;x</p>\n";
        // The block becomes an ordinary paragraph, with its tags escaped and its own line breaks
        // kept.
        QTest::newRow("html block") << "<div>\n<b>x</b>\n</div>"
                                    << "<p>&lt;div&gt;\n&lt;b&gt;x&lt;/b&gt;\n&lt;/div&gt;</p>\n";
        QTest::newRow("active tags")
            << "<img src=x onerror=alert(1)><svg onload=alert(1)><form><meta http-equiv=refresh content=0>"
               "<base href=\"https://evil.test/\"><object data=x><script>alert(1)</script>"
            << "<p>&lt;img src=x onerror=alert(1)&gt;&lt;svg onload=alert(1)&gt;&lt;form&gt;"
               "&lt;meta http-equiv=refresh content=0&gt;&lt;base href=&quot;https://evil.test/&quot;&gt;"
               "&lt;object data=x&gt;&lt;script&gt;alert(1)&lt;/script&gt;</p>\n";
        // Only the link is dropped, the label stays; the second address shows that capitals in the
        // scheme make no difference.
        QTest::newRow("script link") << "[x](javascript:alert(1)) [y](JavaScript:alert(1))"
                                     << "<p>x y</p>\n";
        // An address without a scheme is not linked either, which covers /a, the one starting with
        // two slashes, and the empty one.
        QTest::newRow("other schemes and relative links")
            << "[f](file:///etc/passwd) [d](data:text/html,x) [r](/a) [p](//evil.test/) [e]()"
            << "<p>f d r p e</p>\n";
        // Both layers fall away: the image leaves its alternative text without the emphasis marks,
        // and the ftp link around it is dropped.
        QTest::newRow("link around an image") << "[![cat *pic*](https://evil.test/c.png)](ftp://evil.test)"
                                              << "<p>cat pic</p>\n";
        // The third image has no alternative text, so nothing but the blank before it remains,
        // hence the blank before the closing tag.
        QTest::newRow("remote and missing images")
            << "![remote](https://evil.test/p.png?u=1) ![local](/nonexistent/x.png) ![](https://evil.test/t.gif)"
            << "<p>remote local </p>\n";
        QTest::newRow("text that looks like a tag") << "`<a href=\"javascript:x\">`"
                                                    << "<p><code>&lt;a href=&quot;javascript:x&quot;&gt;</code></p>\n";
    }
    void markdownRenders()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, html);
        QCOMPARE(markdownToHtml(markdown), html);
    }

    // An image stays only when it is an existing file inside a folder the caller names.
    void imagesOnlyFromTheGivenFolders()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("media/chat 1")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("elsewhere")));
        for (const QString &name : {QStringLiteral("media/chat 1/a.png"), QStringLiteral("elsewhere/b.png")}) {
            QFile file(root.filePath(name));
            // Opening for writing creates the file, which stays empty: the image test depends on
            // where a file lies, not on what it holds.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The link lies inside media, but its target lies outside, so comparing the path's
        // beginning alone would let it through.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere/b.png")),
                            root.filePath(QStringLiteral("media/link.png"))));
        const QString media = root.filePath(QStringLiteral("media"));
        // The blank in "chat 1" becomes %20 here, and the src attribute is expected in this same
        // encoded form.
        const QString inside =
            QUrl::fromLocalFile(root.filePath(QStringLiteral("media/chat 1/a.png"))).toString(QUrl::FullyEncoded);

        QCOMPARE(markdownToHtml(QStringLiteral("![a](") + inside + QStringLiteral(")"), {media}),
                 QStringLiteral("<p><img src=\"%1\" alt=\"a\"></p>\n").arg(inside));
        // A plain path works as well as a file address and comes out as the same encoded address.
        // The angle brackets are Markdown's way to allow a blank inside an address.
        QCOMPARE(markdownToHtml(QStringLiteral("![a](<") + root.filePath(QStringLiteral("media/chat 1/a.png"))
                                    + QStringLiteral(">)"),
                                {media}),
                 QStringLiteral("<p><img src=\"%1\" alt=\"a\"></p>\n").arg(inside));
        // The same existing file is refused when no folder is named, so local images are off by
        // default.
        QCOMPARE(markdownToHtml(QStringLiteral("![a](") + inside + QStringLiteral(")")), QStringLiteral("<p>a</p>\n"));
        // All four exist on disk, so being missing is not why they are refused: one lies outside,
        // one climbs out with "..", one is a link leading out, and one is a folder, not a file.
        for (const QString &outside : {QStringLiteral("elsewhere/b.png"), QStringLiteral("media/../elsewhere/b.png"),
                                       QStringLiteral("media/link.png"), QStringLiteral("media/chat 1")}) {
            // The path is joined as text, so the ".." is still in the address when the converter
            // gets it.
            const QString url =
                QUrl::fromLocalFile(root.path() + QLatin1Char('/') + outside).toString(QUrl::FullyEncoded);
            QCOMPARE(markdownToHtml(QStringLiteral("![b](") + url + QStringLiteral(")"), {media}),
                     QStringLiteral("<p>b</p>\n"));
        }
    }
};

// This main sets up no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestMarkdownHtml)
#include "tst_markdown_html.moc"
