/*
 * Checks how the text of a chat pane is turned into a copied answer and put on the clipboard. The
 * table in bothForms_data drives composeCopiedAnswer directly, comparing the plain form exactly
 * and the HTML form by fragments it must or must not hold. The other tests go through
 * copyAnswerToClipboard, first with the application's own clipboard and then with a FakeClipboard
 * registered in PlatformServices. That registration is shared state, so the test that sets it also
 * resets it.
 */
#include "await_outcome.h"
#include "clipboard.h"
#include "custom_code/actions/copy_answer.h"
#include "platform_services.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace {

// A clipboard that keeps what it is given, or refuses every write.
class FakeClipboard final : public Clipboard
{
public:
    // `plain` points to a string owned by the test, which must outlive the fake. The fake itself
    // is handed over to PlatformServices, so the test can read what was written only through this
    // pointer.
    explicit FakeClipboard(bool accepts, QString *plain) : m_accepts(accepts), m_plain(plain) { }
    bool write(const QString &, const QString &plainText) override
    {
        // A refused write leaves the string as it was; the HTML argument is ignored in both cases.
        if (m_accepts)
            *m_plain = plainText;
        return m_accepts;
    }

private:
    bool m_accepts;
    QString *m_plain;
};

// The line that sits between question and answer in a pane. Most rows expect it to be dropped from
// both forms, and "ZDR" is the fragment that shows whether it is still there.
const QString kStamp = QStringLiteral("Claude 3.5 Sonnet - 14:05 - 03-02-2025 - ZDR ✓ - Anthropic");

} // namespace

class TestCopyAnswer : public QObject
{
    Q_OBJECT

private slots:
    void bothForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // HTML is checked by fragments, so a row names just the markup it cares about, while the
        // plain text must match to the last character.
        QTest::addColumn<QStringList>("htmlHas");
        QTest::addColumn<QStringList>("htmlLacks");

        // The question loses its asterisks in the plain form and becomes a strong paragraph in the
        // HTML. The stamp goes, and so does the newline at the end.
        QTest::newRow("pane text with a table")
            << QStringLiteral("**What is 2+2?**\n\n") + kStamp + QStringLiteral("\n\n| a | b |\n|---|---|\n| 1 | 2 |\n")
            << QStringLiteral("What is 2+2?\n\n| a | b |\n|---|---|\n| 1 | 2 |")
            << QStringList{QStringLiteral("<html><body><p><strong>What is 2+2?</strong></p>"), QStringLiteral("<table>"),
                           QStringLiteral("<td>2</td>")}
            << QStringList{QStringLiteral("ZDR"), QStringLiteral("**")};
        // A blank line inside the bold markers means no question is recognised. The stamp is then
        // not at the head of the answer either, so the whole text comes through unchanged, stamp
        // included.
        QTest::newRow("question holding a blank line")
            << QStringLiteral("**one\n\ntwo**\n\n") + kStamp + QStringLiteral("\n\nanswer")
            << QStringLiteral("**one\n\ntwo**\n\n") + kStamp + QStringLiteral("\n\nanswer")
            << QStringList{QStringLiteral("ZDR")} << QStringList{};
        // The outer spaces are trimmed before the markers are matched. The blank line that follows
        // a question is written even when no answer comes after it, hence "Just this\n\n".
        QTest::newRow("only a bold block") << QStringLiteral("  **Just this**  ") << QStringLiteral("Just this\n\n")
                                           << QStringList{QStringLiteral("<p><strong>Just this</strong></p></body>")}
                                           << QStringList{};
        // Opening and closing markers with nothing between them stay ordinary text.
        QTest::newRow("four characters are no question") << QStringLiteral("****\n\nrest") << QStringLiteral("****\n\nrest")
                                                         << QStringList{} << QStringList{QStringLiteral("<p><strong>")};
        QTest::newRow("stamp without question") << kStamp + QStringLiteral("\n\nplain answer")
                                                << QStringLiteral("plain answer") << QStringList{QStringLiteral("<p>plain answer</p>")}
                                                << QStringList{QStringLiteral("ZDR")};
        QTest::newRow("question with markup characters") << QStringLiteral("**a < b & c**\n\nok")
                                                         << QStringLiteral("a < b & c\n\nok")
                                                         << QStringList{QStringLiteral("<strong>a &lt; b &amp; c</strong>")}
                                                         << QStringList{};
        QTest::newRow("raw html as text")
            << QStringLiteral("x\n\n<script>alert(1)</script>\n\n<b>shown</b>")
            << QStringLiteral("x\n\n<script>alert(1)</script>\n\n<b>shown</b>")
            << QStringList{QStringLiteral("&lt;script&gt;"), QStringLiteral("&lt;b&gt;shown")}
            << QStringList{QStringLiteral("<script"), QStringLiteral("<b>")};
        // The plain form keeps the answer's markdown; the HTML form carries nothing that
        // acts when it is pasted into a rich editor.
        QTest::newRow("nothing that acts")
            << QStringLiteral("**Q**\n\n") + kStamp
                + QStringLiteral(
                    "\n\n<img src=x onerror=alert(1)> <svg onload=alert(1)> <form action=https://evil.test>"
                    " <meta http-equiv=refresh content=0> <base href=https://evil.test/> <object data=x>\n\n"
                    "[go](javascript:alert(1)) ![t](https://evil.test/t.gif?who=me) [web](https://x.test/a)")
            << QStringLiteral("Q\n\n<img src=x onerror=alert(1)> <svg onload=alert(1)> <form action=https://evil.test>"
                              " <meta http-equiv=refresh content=0> <base href=https://evil.test/> <object data=x>\n\n"
                              "[go](javascript:alert(1)) ![t](https://evil.test/t.gif?who=me) [web](https://x.test/a)")
            << QStringList{QStringLiteral("<p>go t <a href=\"https://x.test/a\">web</a></p>")}
            << QStringList{QStringLiteral("<img"),
                           QStringLiteral("<svg"),
                           QStringLiteral("<form"),
                           QStringLiteral("<meta"),
                           QStringLiteral("<base"),
                           QStringLiteral("<object"),
                           QStringLiteral("javascript:alert(1)\""),
                           QStringLiteral("t.gif")};
        // Indentation survives at the start of a block after a blank line and of the text.
        QTest::newRow("code after a blank line") << QStringLiteral("**Q**\n\n") + kStamp
                                                        + QStringLiteral("\n\ndef f():\n    x = 1\n\n    return x\n")
                                                 << QStringLiteral("Q\n\ndef f():\n    x = 1\n\n    return x")
                                                 << QStringList{} << QStringList{};
        // Leading blank lines are dropped without touching the four spaces of the first code line.
        // In the HTML those spaces mark a code block and are therefore no longer part of its text.
        QTest::newRow("answer starting with indented code") << QStringLiteral("\n\n    indented();\n    more();\n  \n")
                                                            << QStringLiteral("    indented();\n    more();")
                                                            << QStringList{QStringLiteral("<pre><code>indented();\nmore();")}
                                                            << QStringList{};
    }

    void bothForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QFETCH(QStringList, htmlHas);
        QFETCH(QStringList, htmlLacks);
        const std::optional<CopiedAnswer> copied = composeCopiedAnswer(text);
        // QVERIFY returns from the test on failure, so the optional is not dereferenced below when
        // it is empty.
        QVERIFY(copied);
        QCOMPARE(copied->plain, plain);
        QVERIFY(copied->html.startsWith(QStringLiteral("<html><body>")));
        QVERIFY(copied->html.endsWith(QStringLiteral("</body></html>")));
        for (const QString &part : htmlHas)
            QVERIFY2(copied->html.contains(part), qPrintable(copied->html));
        for (const QString &part : htmlLacks)
            QVERIFY2(!copied->html.contains(part), qPrintable(copied->html));
    }

    void clipboardRoundTrip()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        // No value, a null string and whitespace alone each count as nothing to copy: the result
        // is false and the earlier clipboard content must survive.
        for (const std::optional<QString> &empty : {std::optional<QString>(), std::optional(QString()),
                                                   std::optional(QStringLiteral(" \n\t "))})
            QCOMPARE(awaitTask(copyAnswerToClipboard(empty)), false);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));

        QVERIFY(awaitTask(copyAnswerToClipboard(QStringLiteral("**Q**\n\n") + kStamp + QStringLiteral("\n\n*A*"))));
        // The clipboard owns this object, and it may become invalid once the content changes, so
        // it is fetched after the copy and not kept.
        const QMimeData *item = clipboard->mimeData();
        QCOMPARE(item->text(), QStringLiteral("Q\n\n*A*"));
        QVERIFY(item->html().contains(QStringLiteral("<em>A</em>")));
    }

    // The copy reports what the clipboard reports: a refused write is a failed copy.
    void registeredClipboard()
    {
        QString written;
        PlatformServices::setClipboard(std::make_unique<FakeClipboard>(true, &written));
        QVERIFY(awaitTask(copyAnswerToClipboard(QStringLiteral("**Q**"))));
        // Trimmed because a question without an answer is written with a blank line after it.
        QCOMPARE(written.trimmed(), QStringLiteral("Q"));

        // The same copy that has just succeeded now fails, so the result can only come from the
        // clipboard's answer.
        PlatformServices::setClipboard(std::make_unique<FakeClipboard>(false, &written));
        QCOMPARE(awaitTask(copyAnswerToClipboard(QStringLiteral("**Q**"))), false);
        // The registered fake points to the local `written`, so it is taken out before that string
        // goes out of scope.
        PlatformServices::reset();
    }
};

QTEST_MAIN(TestCopyAnswer)
#include "tst_copy_answer.moc"
