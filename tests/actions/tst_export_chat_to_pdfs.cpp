/*
 * Stores prompts and answers in a test database, exports the chat with exportChatToPdfs and reads
 * the finished PDFs back with the external programs pdftotext and pdfinfo, which must be
 * installed. Smaller tests call the naming, paragraph and markdown helpers directly and inspect
 * the blocks they build, without drawing a page. Each test gets its own TestDatabase with chat 1
 * already created; addAnswer fills it before the export runs. The tests also count on an empty
 * export folder, since some expect it to be absent or expect a name without a number.
 */
#include "backend/sqlite/sqlite_manager.h"
#include "backend/sqlite/sqlite_queries.h"
#include "custom_code/actions/pdf_export/export_chat_to_pdfs.h"
#include "custom_code/actions/pdf_export/pdf_blocks.h"
#include "custom_code/actions/user_folders.h"
#include "await_outcome.h"
#include "database_test_support.h"
#include "log_capture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Id of the prompt saved last; addAnswer overwrites it on each call and uses it to tie the answer
// to its prompt.
qint64 g_prompt = 0;

// Stores one finished exchange. The order matters: saving the prompt yields the id, the response
// row is created under that id, and only then can the row be updated with the text and the success
// status. Each call saves a prompt of its own, even when the wording repeats.
void addAnswer(qint64 chatId, const QString &model, const QString &prompt, const QString &answer)
{
    SQLiteManager &manager = SQLiteManager::instance();
    g_prompt = manager.savePrompt(chatId, QString(), prompt);
    performSaveAiResponse(SQLiteManager::database(), chatId, model, QStringLiteral("safe"), g_prompt);
    manager.updateAiResponse(QString(), model, QStringLiteral("safe"), g_prompt, answer, QStringLiteral("text"),
                             QStringLiteral("success"));
}

QString pdfFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + kOrvanePdfFolder;
}

// Gives the program's standard output, or a marker such as "<pdftotext failed>" when it cannot
// start, runs past 30 seconds or exits with an error. The test is not stopped here; the marker
// shows up in the failed comparison that follows.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What a reader finds in the file: the extractor gives Arabic in presentation forms
// and with direction marks, so both are folded away.
QString textOf(const QString &pdf)
{
    // The last "-" sends the text to standard output. Compatibility normalization (KC) turns
    // Arabic presentation forms back into the base letters that the tests write.
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                       .normalized(QString::NormalizationForm_KC);
    // Left-to-right and right-to-left marks, then the embedding and override controls, then the
    // isolates. They are invisible but would break a plain substring search.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.remove(marks);
}

// Reads the "Pages:" line of pdfinfo. When the program fails nothing matches, the capture is empty
// and the count is 0.
int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

// Flattens blocks to one string each for comparison. Code lines keep their text in `code` instead
// of in runs, and the "code:" prefix lets a test tell them from a paragraph with the same words.
QStringList texts(const PdfBlockList &blocks)
{
    QStringList out;
    for (const PdfBlock &block : blocks) {
        QString text;
        for (const PdfRun &run : block.runs)
            text += run.text;
        out.append(block.kind == PdfBlock::Kind::CodeLine ? QStringLiteral("code:") + block.code : text);
    }
    return out;
}

} // namespace

class TestExportChatToPdfs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // Runs before each test and each data row, so chat ids and stored answers start afresh; chat 1
    // must exist before addAnswer refers to it.
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        SQLiteManager::instance().createChat(1);
    }

    // Qt Test calls this after a failed test too, so the database is released before the next init
    // builds another.
    void cleanup()
    {
        m_db.reset();
    }

    void namesAndVendors_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("display");
        QTest::newRow("slash") << QStringLiteral("anthropic/claude-3.5-sonnet") << QStringLiteral("anthropic") << QStringLiteral("Anthropic");
        QTest::newRow("underscore") << QStringLiteral("openai_gpt4") << QStringLiteral("openai") << QStringLiteral("OpenAI");
        // With neither separator the whole model name is the vendor.
        QTest::newRow("neither") << QStringLiteral("openrouter") << QStringLiteral("openrouter") << QStringLiteral("Openrouter");
        // A slash in first place has no vendor before it, so the underscore decides: "/x_y" is cut
        // to "/x".
        QTest::newRow("leading slash") << QStringLiteral("/x_y") << QStringLiteral("/x") << QStringLiteral("/x");
        QTest::newRow("none") << QString() << QStringLiteral("General") << QStringLiteral("General");
        QTest::newRow("table") << QStringLiteral("x-ai/grok") << QStringLiteral("x-ai") << QStringLiteral("xAI");
    }

    void namesAndVendors()
    {
        QFETCH(QString, model);
        QFETCH(QString, vendor);
        QFETCH(QString, display);
        QCOMPARE(providerOf(model), vendor);
        // Takes the expected vendor, not the result of providerOf, so each function is checked on
        // its own.
        QCOMPARE(displayProvider(vendor), display);
    }

    void cleanNamesAreAsciiOnly()
    {
        QCOMPARE(cleanPdfName(QStringLiteral("Q3 plan: budget/final?")), QStringLiteral("Q3 plan_ budget_final_"));
        QCOMPARE(cleanPdfName(QStringLiteral("anthropic/claude-3.5-sonnet")).toUpper(), QStringLiteral("ANTHROPIC_CLAUDE-3_5-SONNET"));
        // Each character outside the permitted set becomes one underscore, while spaces at the
        // ends are removed. The three Arabic letters give "___", é gives "_" and the two dots
        // "__", with the inner spaces kept.
        QCOMPARE(cleanPdfName(QStringLiteral(" خطة é ..")), QStringLiteral("___ _ __"));
        // Nothing is left of a blank name, so callers need a name to fall back on; an untitled
        // export uses "Chat".
        QCOMPARE(cleanPdfName(QStringLiteral("   ")), QString());
    }

    void paragraphsCutAtSpacesOrAt1200()
    {
        PdfBlockList blocks;
        // Without a space to cut at, the text is split hard at the limit: 3000 characters become
        // 1200, 1200 and 600.
        addPara(blocks, QString(3000, QLatin1Char('x')), 11);
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(texts(blocks).at(0).size(), 1200);
        QCOMPARE(texts(blocks).at(2).size(), 600);

        blocks.clear();
        // 950 + 5 + 400 makes 1355 characters, so the limit falls among the b's. The cut moves
        // back to the space after the a's, and that space is dropped.
        const QString text = QString(950, QLatin1Char('a')) + QStringLiteral(" next") + QString(400, QLatin1Char('b'));
        addPara(blocks, text, 11, QStringLiteral("1.  "), 12);
        // Only the first piece carries the list marker; the second is checked below for the indent
        // of 12, which sets it under the item's text.
        QCOMPARE(texts(blocks), (QStringList{QStringLiteral("1.  ") + QString(950, QLatin1Char('a')),
                                             QStringLiteral("next") + QString(400, QLatin1Char('b'))}));
        QCOMPARE(blocks.at(1).indent, 12.0);
    }

    void markdownBlocks()
    {
        PdfBlockList blocks;
        // Both bullet signs come out as "-", a numbered item keeps its own number, and the check
        // mark is replaced by "[x]".
        renderMarkdown(blocks, QStringLiteral("# Title\n- a\n* b\n12. twelve\n---\n**bold** plain `code` ✓\n```py\n  x = 1\n\nmore"));
        const QStringList all = texts(blocks);
        QVERIFY(all.contains(QStringLiteral("Title")));
        QVERIFY(all.contains(QStringLiteral("-  a")));
        QVERIFY(all.contains(QStringLiteral("-  b")));
        QVERIFY(all.contains(QStringLiteral("12.  twelve")));
        QVERIFY(all.contains(QStringLiteral("bold plain code [x]")));
        // An unclosed fence keeps the rest as code, indentation and blank lines included.
        QCOMPARE(all.mid(all.indexOf(QStringLiteral("code:  x = 1"))),
                 (QStringList{QStringLiteral("code:  x = 1"), QStringLiteral("code: "), QStringLiteral("code:more")}));

        // The plain run keeps the spaces on both sides, otherwise the words would run together
        // when the runs are joined. The code run is recognised by its colour.
        const QList<PdfRun> runs = inlineSpans(QStringLiteral("**bold** plain `code`"), 11);
        QCOMPARE(runs.size(), 3);
        QVERIFY(runs.at(0).bold);
        QCOMPARE(runs.at(1).text, QStringLiteral(" plain "));
        QCOMPARE(runs.at(2).color, pdfColors::kPromptLabel);
        // One Arabic letter is enough to make the direction right to left, even when the text
        // starts with Latin words.
        QCOMPARE(dirFor(QStringLiteral("Latin with one ب letter")), Qt::RightToLeft);
    }

    // The chat exists but holds no answers. The result is an empty path, and not even the parent
    // folder may be created.
    void noAnswersGiveNothing()
    {
        QCOMPARE(awaitTask(exportChatToPdfs(1, QStringLiteral("Empty"))), QString());
        QVERIFY(!QFileInfo::exists(pdfFolder()));
    }

    void oneFilePerVendorInFirstAnswerOrder()
    {
        // Three answers but two vendors: "openai/gpt-4o" and "openai_gpt4" both belong to openai,
        // so they share one PDF and the total reported below is 2.
        addAnswer(1, QStringLiteral("openai/gpt-4o"), QStringLiteral("Explain **sorting**"), QStringLiteral("OpenAI says hello"));
        addAnswer(1, QStringLiteral("anthropic/claude-3.5-sonnet"), QStringLiteral("Explain **sorting**"),
                  QStringLiteral("Claude - 10:00 - 01-02-2025 - ZDR ✓\n\nQuicksort picks a pivot."));
        addAnswer(1, QStringLiteral("openai_gpt4"), QStringLiteral("Second"), QStringLiteral("Second OpenAI answer"));

        QList<QPair<int, int>> progress;
        const QString folder = awaitTask(
            exportChatToPdfs(1, QStringLiteral("Q3 plan: budget/final?"), [&progress](int written, int total) {
                progress.append({written, total});
            }));
        // Progress is reported once before the first file, as 0 of 2, and again after each file.
        QCOMPARE(progress, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
        const QString title = QStringLiteral("Q3 plan_ budget_final_");
        // The layout is one folder for the export, in it one folder for each vendor, and in that a
        // PDF with the vendor folder's name.
        QCOMPARE(folder, pdfFolder() + QLatin1Char('/') + title + QStringLiteral(" - orvane"));
        const QString openAi = folder + QStringLiteral("/OpenAI - ") + title + QStringLiteral("/OpenAI - ") + title + QStringLiteral(".pdf");
        const QString anthropic = folder + QStringLiteral("/Anthropic - ") + title + QStringLiteral("/Anthropic - ") + title
                                  + QStringLiteral(".pdf");
        QVERIFY(QFileInfo::exists(openAi));
        QVERIFY(QFileInfo::exists(anthropic));
        // OpenAI answered first, so its file is written first. Equal times are accepted because
        // both files may be written within one tick of the file clock.
        QVERIFY(QFileInfo(openAi).lastModified() <= QFileInfo(anthropic).lastModified());

        const QString openAiText = textOf(openAi);
        QCOMPARE(openAiText.count(QStringLiteral("PROMPT")), 2);
        // The heading is the cleaned model name in capitals, so the slash in "openai/gpt-4o" shows
        // as an underscore.
        QVERIFY(openAiText.contains(QStringLiteral("OPENAI_GPT-4O RESPONSE")));
        QVERIFY(openAiText.contains(QStringLiteral("OPENAI_GPT4 RESPONSE")));
        QVERIFY(openAiText.contains(QStringLiteral("Second OpenAI answer")));
        QVERIFY(openAiText.contains(title + QStringLiteral(" - ORVANE")));
        const QString anthropicText = textOf(anthropic);
        QVERIFY2(anthropicText.contains(QStringLiteral("Quicksort picks a pivot.")), qPrintable(anthropicText));
        // A stamp inside the stored answer stays in the PDF, unlike in a copied answer; only its
        // check mark is replaced.
        QVERIFY(anthropicText.contains(QStringLiteral("ZDR [x]")));
        QVERIFY(anthropicText.contains(QStringLiteral("Explain sorting")));
        QVERIFY(!anthropicText.contains(QStringLiteral("OpenAI says")));
    }

    void longAnswersFlowOverPagesWithoutLoss()
    {
        QString answer;
        // Numbered lines make a loss at a page break visible and name the missing line.
        for (int i = 1; i <= 120; ++i)
            answer += QStringLiteral("Line number %1 of the answer\n").arg(i);
        answer += QStringLiteral("```\n") + QString(300, QLatin1Char('c')) + QStringLiteral("END\n");
        addAnswer(1, QStringLiteral("google/gemini"), QStringLiteral("Long"), answer);
        const QString folder = awaitTask(exportChatToPdfs(1, QString()));
        const QString file = folder + QStringLiteral("/Google - Chat/Google - Chat.pdf");
        QVERIFY(pageCount(file) >= 3);
        const QString text = textOf(file);
        // The header is counted against the pages, so a page without one, or with two, fails.
        QCOMPARE(text.count(QStringLiteral("Chat - ORVANE")), pageCount(file));
        for (int i = 1; i <= 120; ++i)
            QVERIFY2(text.contains(QStringLiteral("Line number %1 of").arg(i)), qPrintable(QString::number(i)));
        QVERIFY(text.contains(QStringLiteral("cEND"))); // the long code line wrapped, not clipped
    }

    // A code line far longer than a page wraps over page after page, every character of it
    // read back in order, and each page keeps its header.
    void aLongCodeLineComesOutWhole()
    {
        QString line;
        // Each piece is 9 characters, such as "v00041=6;", with a space after every fortieth. The
        // loop stops after 3325 pieces, at 30008 characters. The running number makes a missing or
        // swapped piece break the final match.
        for (int i = 0; line.size() < 30000; ++i)
            line += QStringLiteral("v%1=%2;").arg(i, 5, 10, QLatin1Char('0')).arg(i % 7) + (i % 40 == 39 ? " " : "");
        addAnswer(1, QStringLiteral("google/gemini"), QStringLiteral("Minify"),
                  QStringLiteral("```\n") + line + "\n```");
        const QString folder = awaitTask(exportChatToPdfs(1, QString()));
        const QString file = folder + QStringLiteral("/Google - Chat/Google - Chat.pdf");
        const int pages = pageCount(file);
        QVERIFY(pages >= 5);
        QString text = textOf(file);
        QCOMPARE(text.count(QStringLiteral("Chat - ORVANE")), pages);
        QVERIFY(text.count(QLatin1Char('\n')) > 300); // wrapped, not clipped
        // The page title and vendor name would otherwise stand between code from two neighbouring
        // pages and break up the run of characters.
        text.remove(QStringLiteral("Chat - ORVANE")).remove(QStringLiteral("Google"));
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        // Wrapping adds line breaks, so whitespace was stripped from the extracted text; `line`
        // loses its spaces as well to stay comparable. This changes `line` itself, which is not
        // used afterwards.
        QVERIFY(text.contains(line.remove(QLatin1Char(' '))));
    }

    void arabicReadsBackInLogicalOrder()
    {
        const QString arabic = QStringLiteral("مرحبا بكم في التطبيق الجديد");
        addAnswer(1, QStringLiteral("qwen/qwen-max"), QStringLiteral("سؤال"),
                  arabic + QStringLiteral("\n\nكلمة English وسط النص"));
        const QString folder = awaitTask(exportChatToPdfs(1, QStringLiteral("تقرير")));
        // The five Arabic letters of the title become five underscores.
        QVERIFY(folder.endsWith(QStringLiteral("/_____ - orvane")));
        const QString text = textOf(folder + QStringLiteral("/Qwen - _____/Qwen - _____.pdf"));
        QVERIFY2(text.contains(arabic), qPrintable(text));
        // In the paragraph of mixed direction each word is looked for separately, so the order in
        // which the extractor gives them is left open.
        for (const QString &word : {QStringLiteral("كلمة"), QStringLiteral("English"), QStringLiteral("وسط"), QStringLiteral("النص")})
            QVERIFY2(text.contains(word), qPrintable(word));
        // Latin text beside Arabic is drawn (the fallback face), not dropped.
        QVERIFY(text.contains(QStringLiteral("QWEN_QWEN-MAX RESPONSE")));
    }

    // Titles that clean alike (and a second export of one chat) never share a folder,
    // so no export replaces another's files or mixes its vendors in.
    void everyExportGetsAFolderOfItsOwn_data()
    {
        // Each row pairs two titles that end in the same `stem`: "Plan: A" and "Plan? A" both
        // clean to "Plan_ A", and two different Arabic words of three letters both become "___".
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("stem");
        QTest::newRow("punctuation") << QStringLiteral("Plan: A") << QStringLiteral("Plan? A")
                                     << QStringLiteral("Plan_ A");
        QTest::newRow("untitled") << QString() << QString() << QStringLiteral("Chat");
        QTest::newRow("arabic") << QStringLiteral("خطة") << QStringLiteral("عمل") << QStringLiteral("___");
    }
    void everyExportGetsAFolderOfItsOwn()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, stem);
        SQLiteManager::instance().createChat(2);
        addAnswer(1, QStringLiteral("openai/gpt-4o"), QStringLiteral("p"), QStringLiteral("first chat"));
        addAnswer(2, QStringLiteral("anthropic/claude"), QStringLiteral("p"), QStringLiteral("second chat"));
        const QString base = pdfFolder() + QLatin1Char('/') + stem + QStringLiteral(" - orvane");
        // The second export finds the name taken and adds " (2)". The third exports chat 1 again
        // and gets " (3)" instead of writing into the first folder.
        QCOMPARE(awaitTask(exportChatToPdfs(1, first)), base);
        QCOMPARE(awaitTask(exportChatToPdfs(2, second)), base + QStringLiteral(" (2)"));
        QCOMPARE(awaitTask(exportChatToPdfs(1, first)), base + QStringLiteral(" (3)"));
        // Checked after all three exports, so a vendor folder added by a later one would show up
        // here.
        QCOMPARE(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("OpenAI - ") + stem});
        QCOMPARE(QDir(base + QStringLiteral(" (2)")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Anthropic - ") + stem});
        // The number belongs to the outer folder alone; vendor folder and file keep the plain
        // stem.
        QVERIFY(textOf(base + QStringLiteral(" (2)/Anthropic - ") + stem + QStringLiteral("/Anthropic - ") + stem
                       + QStringLiteral(".pdf"))
                    .contains(QStringLiteral("second chat")));
    }

    void longTitlesAreCutTo100()
    {
        addAnswer(1, QStringLiteral("openai/gpt-4o"), QStringLiteral("p"), QStringLiteral("a"));
        const QString title = QStringLiteral("word ").repeated(60); // 300 characters
        // Twenty repeats are exactly 100 characters, the last one a space. Trimming it leaves 99,
        // so no name ends in a space.
        const QString cut = QStringLiteral("word ").repeated(20).trimmed();
        QCOMPARE(pdfTitleName(title), cut);
        const QString folder = awaitTask(exportChatToPdfs(1, title));
        QCOMPARE(folder, pdfFolder() + QLatin1Char('/') + cut + QStringLiteral(" - orvane"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/OpenAI - ") + cut + QStringLiteral("/OpenAI - ") + cut
                                  + QStringLiteral(".pdf")));
    }

    void failureIsLoggedAndGivesNothing()
    {
        // An answer is needed here: a chat without any also gives an empty path, and the failure
        // would not be reached.
        addAnswer(1, QStringLiteral("openai/gpt-4o"), QStringLiteral("p"), QStringLiteral("a"));
        // The parent must exist for the blocking file to be created. Closing the file leaves it on
        // disk, where it keeps the export folder from being made.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QFile blocker(pdfFolder()); // a file where the folder must go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogCapture log;
        QCOMPARE(awaitTask(exportChatToPdfs(1, QStringLiteral("T"))), QString());
        QVERIFY(log.lines().last().startsWith(QStringLiteral("PDF export failed: ")));
    }
};

QTEST_MAIN(TestExportChatToPdfs)
#include "tst_export_chat_to_pdfs.moc"
