#include "app_state.h"
#include "app_timings.h"
#include "custom_code/widgets/answer_view.h"
#include "custom_code/widgets/local_audio_player.h"
#include "custom_code/widgets/local_image_view.h"
#include "custom_code/widgets/pane_status_bar.h"
#include "custom_code/widgets/prompt_window.h"
#include "custom_code/widgets/prompt_workspace_strip.h"
#include "fake_audio_player.h"
#include "fake_url_opener.h"
#include "platform_services.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "test_environment.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QToolButton>
#include <QtMath>

namespace {

QString exchange(const QString &question, const QString &answer)
{
    return QStringLiteral("**%1**\n\nGPT - 10:15 - 16-12-2026 - ZDR ✓\n\n%2").arg(question, answer);
}

QJsonObject paneOf(const QString &model, const QStringList &exchanges, const QString &status = QStringLiteral("done"))
{
    QJsonArray list, media, types;
    for (const QString &text : exchanges) {
        list.append(text);
        media.append(QString());
        types.append(QStringLiteral("text"));
    }
    return QJsonObject{
        {QStringLiteral("model"), model},         {QStringLiteral("name"), model.section('/', -1)},
        {QStringLiteral("status"), status},       {QStringLiteral("responseType"), QStringLiteral("text")},
        {QStringLiteral("question"), QString()},  {QStringLiteral("exchanges"), list},
        {QStringLiteral("exchangeMedia"), media}, {QStringLiteral("exchangeTypes"), types}};
}

QList<QJsonObject> panesOf(int count)
{
    QList<QJsonObject> panes;
    for (int i = 0; i < count; ++i)
        panes.append(paneOf(QStringLiteral("vendor/model-%1").arg(i),
                            {exchange(QStringLiteral("Q"), QStringLiteral("A%1").arg(i))}));
    return panes;
}

// Waits until the view shows the answer it was asked for last.
bool answerShown(const AnswerView *view)
{
    if (!view->isMakingAnswer())
        return true;
    QSignalSpy shown(view, &AnswerView::answerShown);
    return shown.wait(5000);
}

// A point inside the shown text at a position of the answer.
QPoint pointAt(const AnswerView &view, int position)
{
    const QTextBlock block = view.document()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QRectF box = view.document()->documentLayout()->blockBoundingRect(block);
    return QPoint(qRound(box.left() + line.cursorToX(position - block.position())) + 1,
                  qRound(box.top() + line.y() + line.height() / 2));
}

} // namespace

class TestAnswerStrip : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_audioLog = std::make_shared<AudioPlayerLog>();
        PlatformServices::setAudioPlayerFactory(FakeAudioPlayer::factory(m_audioLog, &m_latestPlayer));
        TesselTheme::initialize();
        TsLocalizations::initialize();
        appTimings().animationsEnabled = false;
        TsAppState::instance().paneWidth = 600;
    }
    void cleanup()
    {
        m_env.reset();
        m_latestPlayer = nullptr;
    }

    void paneWidthRule_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("panes");
        QTest::addColumn<double>("statePaneWidth");
        QTest::addColumn<double>("expected");
        const double unbounded = qInf();
        QTest::newRow("one in 1000") << 1000.0 << 1 << 600.0 << 984.0;
        QTest::newRow("two in 1000") << 1000.0 << 2 << 600.0 << 486.0;
        QTest::newRow("three in 900 hit the minimum") << 900.0 << 3 << 600.0 << 325.0;
        QTest::newRow("five in 1600 show three") << 1600.0 << 5 << 600.0 << 520.0;
        QTest::newRow("unbounded takes the state's width") << unbounded << 2 << 600.0 << 600.0;
        QTest::newRow("unbounded below the minimum") << unbounded << 2 << 300.0 << 640.0;
        QTest::newRow("not a number counts as unbounded") << qQNaN() << 2 << 600.0 << 600.0;
    }
    void paneWidthRule()
    {
        QFETCH(double, available);
        QFETCH(int, panes);
        QFETCH(double, statePaneWidth);
        QFETCH(double, expected);
        TsAppState::instance().paneWidth = statePaneWidth;
        QCOMPARE(PromptWorkspaceStrip::paneWidthFor(available, panes), expected);
        if (!std::isfinite(available))
            return;
        // The strip itself: the panes sit at that width, and only those near the view exist.
        PromptWorkspaceStrip strip;
        strip.resize(int(available), 500);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        strip.setPanes(panesOf(panes));
        QCOMPARE(strip.paneWidth(), int(expected));
        QVERIFY(strip.paneAt(0));
        QCOMPARE(strip.paneAt(0)->width(), int(expected));
        QCOMPARE(strip.keyAt(0), QStringLiteral("pw_vendor/model-0"));
        if (panes == 5) {
            QVERIFY(!strip.paneAt(4)); // not built before it nears the view
            strip.scrollArea()->horizontalScrollBar()->setValue(strip.scrollArea()->horizontalScrollBar()->maximum());
            QVERIFY(strip.paneAt(4));
        }
    }

    void emptyListTakesNoSpaceAndDropsPanes()
    {
        PromptWorkspaceStrip strip;
        strip.resize(1000, 500);
        strip.show();
        strip.setPanes(panesOf(2));
        QPointer<PromptWindow> first = strip.paneAt(0);
        QVERIFY(first && strip.isVisible());
        strip.setPanes({});
        QVERIFY(!strip.isVisible());
        QCOMPARE(strip.sizeHint(), QSize(0, 0));
        QVERIFY(first.isNull());
    }

    // A patch of one pane lays out that pane's answer only; a pane whose model changes at
    // its place starts afresh.
    void patchTouchesOnlyItsPane()
    {
        PromptWorkspaceStrip strip;
        strip.resize(1600, 600);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QList<QJsonObject> panes = panesOf(3);
        strip.setPanes(panes);
        QCoreApplication::processEvents(); // the first frame's settling
        QList<int> layouts;
        QList<PromptWindow *> windows;
        for (int i = 0; i < 3; ++i) {
            windows.append(strip.paneAt(i));
            layouts.append(windows[i]->answerLayouts());
        }
        panes[1] = paneOf(QStringLiteral("vendor/model-1"),
                          {exchange(QStringLiteral("Q"), QStringLiteral("A streamed **patch**"))});
        strip.setPanes(panes);
        QCOMPARE(strip.paneAt(1), windows[1]);
        QCOMPARE(windows[0]->answerLayouts(), layouts[0]);
        QCOMPARE(windows[2]->answerLayouts(), layouts[2]);
        QCOMPARE(windows[1]->answerLayouts(), layouts[1] + 1);
        QVERIFY(answerShown(windows[1]->answerView()));
        QVERIFY(windows[1]->answerView()->toPlainText().contains(QStringLiteral("A streamed patch")));

        strip.setPanes(panes); // nothing changed: nothing laid out
        QCOMPARE(windows[1]->answerLayouts(), layouts[1] + 1);

        windows[2]->showOlder();
        panes[2] = paneOf(QStringLiteral("other/model"), {exchange(QStringLiteral("Q"), QStringLiteral("B"))});
        QPointer<PromptWindow> replaced = windows[2];
        strip.setPanes(panes);
        QVERIFY(replaced.isNull());
        QCOMPARE(strip.keyAt(2), QStringLiteral("pw_other/model"));

        // A new strip width reaches the panes whose answers did not change too.
        const int wide = strip.paneWidth();
        strip.resize(1200, 600);
        QVERIFY(strip.paneWidth() < wide);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(strip.paneAt(i)->width(), strip.paneWidth());
    }

    void exchangePaging()
    {
        QStringList three{exchange("q3", "a3"), exchange("q2", "a2"), exchange("q1", "a1")};
        PromptWindow pane(PaneInputs::fromPane(paneOf("v/m", three)), 500);
        QCOMPARE(pane.counterText(), QStringLiteral("3/3"));
        pane.showOlder();
        QCOMPARE(pane.counterText(), QStringLiteral("2/3"));
        // A new answer arrives in front: the index stays, so the same exchange stays shown.
        pane.setInputs(PaneInputs::fromPane(paneOf("v/m", QStringList{exchange("q4", "a4")} + three)), 500);
        QCOMPARE(pane.counterText(), QStringLiteral("3/4"));
        QVERIFY(answerShown(pane.answerView()));
        QVERIFY(pane.answerView()->toPlainText().contains(QStringLiteral("a3")));
        pane.showOlder();
        pane.showOlder();
        pane.showOlder();
        QCOMPARE(pane.counterText(), QStringLiteral("1/4"));
        pane.showNewer();
        QCOMPARE(pane.counterText(), QStringLiteral("2/4"));
        // A shorter list brings the index back into range.
        pane.setInputs(PaneInputs::fromPane(paneOf("v/m", {exchange("x", "only")})), 500);
        QCOMPARE(pane.counterText(), QStringLiteral("1/1"));
        QVERIFY(answerShown(pane.answerView()));
        QVERIFY(pane.answerView()->toPlainText().contains(QStringLiteral("only")));
        // Awaiting a first answer: 0/0, the question in bold, nothing to copy.
        QJsonObject waiting = paneOf("v/new", {}, QStringLiteral("thinking"));
        waiting.insert(QStringLiteral("question"), QStringLiteral("Why?"));
        waiting.insert(QStringLiteral("responseType"), QStringLiteral("error"));
        waiting.remove(QStringLiteral("name"));
        pane.setInputs(PaneInputs::fromPane(waiting), 500);
        QCOMPARE(pane.counterText(), QStringLiteral("0/0"));
        QCOMPARE(pane.titleText(), QStringLiteral("Thinking..."));
        QCOMPARE(pane.statusColor(), TesselTheme::of(&pane).success());
        QVERIFY(pane.questionLabel()->isVisibleTo(&pane));
        QVERIFY(pane.shownExchange().isEmpty());
    }

    // An answer whose save failed stays shown and copyable, with the note that it was not
    // saved beside it (and only beside it).
    void anUnsavedAnswerSaysSo()
    {
        QJsonObject unsaved = paneOf("v/m", {exchange("q2", "kept answer"), exchange("q1", "a1")});
        unsaved.insert(QStringLiteral("saveError"), QStringLiteral("tm2n33hw"));
        PromptWindow pane(PaneInputs::fromPane(unsaved), 500);
        QVERIFY(pane.saveErrorLabel()->isVisibleTo(&pane));
        QVERIFY(answerShown(pane.answerView()));
        QCOMPARE(pane.saveErrorLabel()->text(), QStringLiteral("This answer could not be saved. Copy it to keep it."));
        QVERIFY(pane.answerView()->toPlainText().contains(QStringLiteral("kept answer")));
        QCOMPARE(pane.shownExchange(), exchange("q2", "kept answer")); // what Copy takes
        pane.showOlder();
        QVERIFY(!pane.saveErrorLabel()->isVisibleTo(&pane));
    }

    // Links go only to http, https and mailto; nothing is loaded for the answer; raw HTML
    // stays text.
    void linksAndRawHtml()
    {
        const QString answer = QStringLiteral(
            "[local](file:///etc/passwd) [web](https://example.com/a) <img src=\"file:///etc/hostname\">\n\n"
            "<script>alert(1)</script> <b>bold</b>");
        PromptWindow pane(PaneInputs::fromPane(paneOf("v/m", {exchange("q", answer)})), 600);
        AnswerView *view = pane.answerView();
        QVERIFY(answerShown(view));
        emit view->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        emit view->anchorClicked(QUrl(QStringLiteral("https://example.com/a")));
        QCOMPARE(m_env->urlOpener().opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
        QVERIFY(view->document()
                    ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
                    .isNull());
        const QString shown = view->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("<script>alert(1)</script>")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("<img src=\"file:///etc/hostname\">")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("<b>bold</b>")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("local web")), qPrintable(shown));
    }

    // Nesting that took the layout many seconds, or for ever, is a line of text: a stored
    // answer that holds it opens at once.
    void nestedRawHtmlIsText_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("tables 25 deep") << QStringLiteral("<table><tr><td>").repeated(25) + QStringLiteral("x");
        QTest::newRow("20,000 divs") << QStringLiteral("<div>").repeated(20000) + QStringLiteral("x")
                + QStringLiteral("</div>").repeated(20000);
    }
    void nestedRawHtmlIsText()
    {
        QFETCH(QString, answer);
        PromptWindow pane(PaneInputs::fromPane(paneOf("v/m", {exchange("q", answer)})), 600);
        QVERIFY(answerShown(pane.answerView()));
        QTextDocument *document = pane.answerView()->document();
        QVERIFY(document->rootFrame()->childFrames().isEmpty());
        QCOMPARE(document->blockCount(), 3); // the question, the stamp line, the answer
        QVERIFY(document->lastBlock().text().startsWith(answer.left(100)));
    }

    // Lists and quotes nested thousands deep took seconds to read in: deeper than
    // kDeepestNesting, their items become lines of the deepest item kept.
    void deepNestingIsBounded()
    {
        AnswerView view;
        view.showAnswer(QStringLiteral("- ").repeated(300) + QStringLiteral("x\n- y\n\n")
                            + QStringLiteral("> ").repeated(300) + QStringLiteral("z"),
                        AnswerLook{view.font(), Qt::black, Qt::blue, Qt::gray}, 400);
        QVERIFY(answerShown(&view));
        int deepestList = 0;
        qreal deepestMargin = 0;
        QStringList texts;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            if (block.textList())
                deepestList = qMax(deepestList, block.textList()->format().indent());
            deepestMargin = qMax(deepestMargin, block.blockFormat().leftMargin());
            if (!block.text().trimmed().isEmpty())
                texts.append(block.text().trimmed());
        }
        QVERIFY(deepestList <= kDeepestNesting);
        QVERIFY(deepestMargin <= 40 * kDeepestNesting); // a quote's margin is 40 pixels
        QCOMPARE(texts, (QStringList{"x", "y", "z"}));
    }

    // A very long word gets invisible breaks on screen only: the address of a long link,
    // a code block, a copied selection and words of normal length stay as they are.
    void longWordsBreakOnlyOnScreen()
    {
        const QString word(2500, QLatin1Char('x'));
        const QString url = QStringLiteral("https://example.com/") + QString(1500, QLatin1Char('z'));
        const QString arabic = QStringLiteral("مرحبا بكم في أورفان");
        AnswerView view;
        view.resize(400, 100);
        view.showAnswer(word + QStringLiteral("\n\n") + url + QStringLiteral("\n\n```\n") + word
                            + QStringLiteral("\n```\n\n") + arabic,
                        AnswerLook{view.font(), Qt::black, Qt::blue, Qt::gray}, 400);
        QVERIFY(answerShown(&view));
        const QChar breakMark(0x200B);
        QStringList shown;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            if (text.isEmpty()) // the end of the code block
                continue;
            shown.append(QString(text).remove(breakMark));
            if (block.blockFormat().nonBreakableLines()) {
                QCOMPARE(text, word);
                continue;
            }
            qsizetype run = 0;
            for (QChar c : text) {
                run = c == breakMark || c.isSpace() ? 0 : run + 1;
                QVERIFY2(run <= kLongestUnbrokenRun, qPrintable(text.left(40)));
            }
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().isAnchor())
                    QCOMPARE(fragment.fragment().charFormat().anchorHref(), url);
            }
        }
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(0), word);
        QCOMPARE(shown.at(1), url);
        QCOMPARE(shown.at(2), word);
        QCOMPARE(shown.at(3).trimmed(), arabic); // the Arabic words get no break

        view.selectAll();
        view.copy();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(view.toPlainText().contains(breakMark));
        QCOMPARE(copied, view.toPlainText().remove(breakMark));
    }

    // Table rules are single pixels in the rule colour around and between the cells, whose
    // padding shows the page behind the answer.
    void tableRulesAreSinglePixelLines()
    {
        AnswerView view;
        view.resize(300, 100);
        const QColor rule(0xC0, 0x20, 0x20), page(0xF0, 0xF0, 0xE0);
        QPalette behind = view.palette();
        behind.setColor(QPalette::Window, page);
        view.setPalette(behind);
        view.showAnswer(QStringLiteral("| A | B |\n|---|---|\n| 1 | 2 |\n"),
                        AnswerLook{view.font(), Qt::black, Qt::blue, rule}, 300);
        QVERIFY(answerShown(&view));
        const QImage image = view.grab().toImage();
        QTextTable *table = QTextCursor(view.document()->begin()).currentTable();
        if (!table)
            table = QTextCursor(view.document()->begin().next()).currentTable();
        QVERIFY(table);
        const QRectF firstCell = view.document()->documentLayout()->blockBoundingRect(
            table->cellAt(0, 0).firstCursorPosition().block());
        // Runs of the rule colour along a line, each as [start, length].
        auto ruleRuns = [&](QPoint from, QPoint step) {
            QList<QPair<int, int>> runs;
            int at = 0;
            for (QPoint p = from; image.rect().contains(p); p += step, ++at) {
                if (image.pixelColor(p) != rule)
                    continue;
                if (!runs.isEmpty() && runs.last().first + runs.last().second == at)
                    ++runs.last().second;
                else
                    runs.append({at, 1});
            }
            return runs;
        };
        const int inTopPadding = qRound(firstCell.top()) - 2;
        const QList<QPair<int, int>> across = ruleRuns(QPoint(0, inTopPadding), QPoint(1, 0));
        QCOMPARE(across.size(), 3); // both sides and between the columns
        for (const auto &run : across)
            QCOMPARE(run.second, 1);
        QCOMPARE(image.pixelColor(across[0].first + 2, inTopPadding), page);
        const QList<QPair<int, int>> down = ruleRuns(QPoint(across[0].first + 2, 0), QPoint(0, 1));
        QCOMPARE(down.size(), 3); // above, between and below the two rows
        for (const auto &run : down)
            QCOMPARE(run.second, 1);
    }

    // A change of colours repaints the shown answer as one built in the new look, its
    // layout kept: text, links and table rules.
    void recolouredAnswerMatchesOneBuiltInItsLook()
    {
        const QString answer = QStringLiteral("Some *text* and [a link](https://example.com).\n\n"
                                              "| A | B |\n|---|---|\n| 1 | [two](https://example.com/2) |\n\n"
                                              "```\ncode\n```\n");
        const QFont font = QGuiApplication::font();
        const AnswerLook light{font, Qt::black, Qt::blue, Qt::gray};
        const AnswerLook dark{font, Qt::white, Qt::cyan, Qt::darkGray};
        auto shown = [](AnswerView &view) { return view.grab().toImage(); };
        auto colours = [](const QImage &image) {
            QSet<QRgb> found;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    found.insert(image.pixel(x, y));
            return found;
        };
        AnswerView fresh;
        fresh.resize(400, 100);
        fresh.showAnswer(answer, dark, 400);
        QVERIFY(answerShown(&fresh));
        AnswerView switched;
        switched.resize(400, 100);
        switched.showAnswer(answer, light, 400);
        QVERIFY(answerShown(&switched));
        const QImage before = shown(switched);
        const QSet<QRgb> lightColours = colours(before);
        for (Qt::GlobalColor colour : {Qt::black, Qt::blue, Qt::gray})
            QVERIFY(lightColours.contains(QColor(colour).rgb()));
        QSignalSpy edits(switched.document(), &QTextDocument::contentsChange);
        switched.showAnswer(answer, dark, 400);
        QVERIFY(!switched.isMakingAnswer()); // the same document, at once
        QCOMPARE(edits.count(), 0);          // nothing for the layout to redo
        QCOMPARE(shown(switched), shown(fresh));
        for (Qt::GlobalColor colour : {Qt::white, Qt::cyan, Qt::darkGray})
            QVERIFY(colours(shown(switched)).contains(QColor(colour).rgb()));
        switched.showAnswer(answer, light, 400);
        QCOMPARE(shown(switched), before);
    }

    // An answer asked for after another, before that one is shown, is the only one shown;
    // a view that goes while its answer is being made takes nothing with it.
    void newerAnswerSupersedesOneBeingMade()
    {
        const AnswerLook look{QGuiApplication::font(), Qt::black, Qt::blue, Qt::gray};
        AnswerView view;
        QStringList shown;
        connect(&view, &AnswerView::answerShown, &view, [&] { shown.append(view.shownMarkdown()); });
        view.showAnswer(QStringLiteral("old"), look, 400);
        // The interface thread busy while the older answer is made and handed back.
        QThread::msleep(200);
        view.showAnswer(QStringLiteral("new"), look, 400);
        QVERIFY(view.isMakingAnswer());
        QVERIFY(answerShown(&view));
        QCOMPARE(shown, QStringList{QStringLiteral("new")});
        QCOMPARE(view.toPlainText().trimmed(), QStringLiteral("new"));

        auto *going = new AnswerView;
        going->showAnswer(QStringLiteral("| a |\n|---|\n| b |\n").repeated(200), look, 400);
        delete going;
        QTest::qWait(100); // no signal to await: what was being made for it is handed back to nothing
    }

    // A new width lays the shown answer out again, at that width, and the view takes its
    // new height.
    // An answer laid out on a thread that has ended since paints on this one: nothing of
    // the fonts that thread loaded is used again (they went with it).
    void answerFromAnEndedThreadPaints()
    {
        LaidOutAnswer answer;
        const AnswerFonts fonts = answerFonts(QGuiApplication::font());
        QThread *maker = QThread::create([&answer, &fonts, here = QThread::currentThread()] {
            answer = layOutAnswer(
                QStringLiteral("Plain words, **bold**, `code` and مرحبا بكم.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n")
                    .repeated(20),
                fonts, 400);
            answer.document->moveToThread(here);
        });
        maker->start();
        QVERIFY(maker->wait(60000));
        delete maker;
        QImage picture(400, qCeil(answer.document->size().height()), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        const QImage blank = picture;
        QPainter painter(&picture);
        answer.document->documentLayout()->draw(&painter, {});
        painter.end();
        QVERIFY(picture != blank); // the text is drawn
    }

    void newWidthLaysTheAnswerOutAgain()
    {
        AnswerView view;
        view.resize(400, 10);
        view.showAnswer(QStringLiteral("word ").repeated(200), AnswerLook{view.font(), Qt::black, Qt::blue, Qt::gray},
                        400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(answerShown(&view));
        const int wideHeight = view.height();
        view.resize(200, wideHeight);
        QVERIFY(view.isMakingAnswer());
        QCOMPARE(view.document()->textWidth(), 400.0); // shown as it was until then
        QVERIFY(answerShown(&view));
        QCOMPARE(view.document()->textWidth(), 200.0);
        QVERIFY(view.height() > wideHeight);
    }

    // The mouse selects (a drag, a word on a double click) and the selection copies
    // without the layout's breaks; a click on a link hands it to launchURL, which opens
    // web and mail links only, under a pointing hand.
    void mouseSelectsCopiesAndFollowsLinks()
    {
        const QString word(1500, QLatin1Char('w'));
        AnswerView view;
        view.resize(400, 10);
        view.showAnswer(QStringLiteral("First words here.\n\n") + word
                            + QStringLiteral("\n\n[web](https://example.com/a) [local](file:///etc/passwd)"),
                        AnswerLook{view.font(), Qt::black, Qt::blue, Qt::gray}, 400);
        QVERIFY(answerShown(&view));
        // A screen reader gets the text as written, not as broken for the layout.
        QVERIFY(view.accessibleDescription().contains(QStringLiteral("First words here.\n") + word));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTextDocument *document = view.document();
        // The pane's padding is the only margin around the answer.
        QCOMPARE(document->documentLayout()->blockBoundingRect(document->begin()).topLeft(), QPointF(0, 0));
        const int words = document->find(QStringLiteral("words")).selectionStart();
        QTest::mouseDClick(&view, Qt::LeftButton, {}, pointAt(view, words + 2));
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("words"));

        const int wordStart = document->find(word.left(10)).selectionStart();
        const int wordEnd = document->findBlock(wordStart).position() + document->findBlock(wordStart).length() - 1;
        QTest::mousePress(&view, Qt::LeftButton, {}, pointAt(view, wordStart) - QPoint(1, 0));
        QTest::mouseMove(&view, pointAt(view, words));
        QTest::mouseMove(&view, pointAt(view, wordEnd));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, pointAt(view, wordEnd));
        QVERIFY(view.textCursor().selectedText().contains(QChar(0x200B))); // the breaks are in the shown text
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), word);

        const auto clickOn = [&](const QString &text, Qt::CursorShape pointer) {
            const QPoint at = pointAt(view, document->find(text).selectionStart() + 1);
            QTest::mouseMove(&view, at);
            QCOMPARE(view.cursor().shape(), pointer);
            QTest::mouseClick(&view, Qt::LeftButton, {}, at);
        };
        clickOn(QStringLiteral("local"), Qt::IBeamCursor); // not made a link
        clickOn(QStringLiteral("web"), Qt::PointingHandCursor);
        QCOMPARE(m_env->urlOpener().opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
    }

    void arabicTableRunsRightToLeft()
    {
        const QString answer = QStringLiteral("مرحبا بكم\n\n| الاسم | العمر |\n|---|---|\n| سارة | 30 |\n");
        PromptWindow pane(PaneInputs::fromPane(paneOf("v/m", {exchange("سؤال", answer)})), 600);
        QVERIFY(answerShown(pane.answerView()));
        QTextDocument *document = pane.answerView()->document();
        QTextTable *table = nullptr;
        int arabicCells = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QTextCursor cursor(block);
            if (QTextTable *inTable = cursor.currentTable()) {
                table = inTable;
                if (block.text() == QStringLiteral("سارة") || block.text() == QStringLiteral("الاسم")) {
                    QCOMPARE(block.textDirection(), Qt::RightToLeft);
                    ++arabicCells;
                }
            }
        }
        QVERIFY(table);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(arabicCells, 2);
    }

    void audioOpensOnceAndResumes()
    {
        const QString file = m_env->rootPath() + QStringLiteral("/clip.mp3");
        const QString other = m_env->rootPath() + QStringLiteral("/other.mp3");
        for (const QString &path : {file, other}) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("ID3");
        }
        LocalAudioPlayer player(72, file);
        QCOMPARE(player.positionText(), QStringLiteral("00:00"));
        player.toggleButton()->click();
        QTRY_VERIFY(player.isPlaying());
        player.toggleButton()->click();
        QTRY_VERIFY(!player.isPlaying());
        player.toggleButton()->click();
        QTRY_VERIFY(player.isPlaying());
        QCOMPARE(m_audioLog->opened, QStringList{file});
        QCOMPARE(m_audioLog->plays, 1);
        QCOMPARE(m_audioLog->pauses, 1);
        emit m_latestPlayer->positionChanged(75000);
        QCOMPARE(player.positionText(), QStringLiteral("01:15"));
        emit m_latestPlayer->finished();
        QVERIFY(!player.isPlaying());
        player.toggleButton()->click();
        QTRY_VERIFY(player.isPlaying());
        QCOMPARE(m_audioLog->opened.size(), 1); // resumed, not reopened

        // Another exchange's file: the first is let go and the next press opens the new one.
        player.setPath(other);
        QCOMPARE(m_audioLog->releases, 1);
        QVERIFY(!player.isPlaying() && !player.isOpened());
        QCOMPARE(player.positionText(), QStringLiteral("00:00"));
        player.toggleButton()->click();
        QTRY_COMPARE(m_audioLog->opened, (QStringList{file, other}));

        player.setPath(QStringLiteral("   "));
        QVERIFY(player.isHidden());
    }

    void positionText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("75 s") << qint64(75'999) << QStringLiteral("01:15");
        QTest::newRow("hours dropped") << qint64((3600 + 125) * 1000) << QStringLiteral("02:05");
    }
    void positionText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(LocalAudioPlayer::_fmt(ms), text);
    }

    void imageSection()
    {
        const QString path = m_env->rootPath() + QStringLiteral("/picture.png");
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        QJsonObject pane = paneOf("v/img", {exchange("draw", "here")});
        pane.insert(QStringLiteral("exchangeTypes"), QJsonArray{QStringLiteral("image")});
        pane.insert(QStringLiteral("exchangeMedia"), QJsonArray{path});
        pane.insert(QStringLiteral("docPath"), m_env->rootPath() + QStringLiteral("/t.csv"));
        pane.insert(QStringLiteral("docName"), QStringLiteral("t.csv"));
        PromptWindow window(PaneInputs::fromPane(pane), 600);
        QVERIFY(window.imageView()->isVisibleTo(&window));
        QVERIFY(window.imageView()->showsImage());
        QCOMPARE(window.imageView()->height(), 320);
        QVERIFY(window.savedTableRow()->isVisibleTo(&window));
        QVERIFY(!window.audioView()->isVisibleTo(&window));
        QFile::remove(path);
        window.imageView()->refresh();
        QVERIFY(window.imageView()->isVisibleTo(&window));
        QVERIFY(!window.imageView()->showsImage()); // the broken-image box
    }

    void narrowPaneKeepsItsBodyInsideAndTextsAtTheStart_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void narrowPaneKeepsItsBodyInsideAndTextsAtTheStart()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QJsonObject pane = paneOf("v/table", {exchange("sum up", "done")});
        pane.insert(QStringLiteral("docPath"), m_env->rootPath() + QStringLiteral("/t.csv"));
        pane.insert(QStringLiteral("docName"), QStringLiteral("t.csv"));
        QWidget host;
        host.setLayoutDirection(direction);
        auto *window = new PromptWindow(PaneInputs::fromPane(pane), 325, &host);
        window->resize(325, 700);
        host.resize(325, 700);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The saved-table caption is cut to the row rather than widening the body past
        // the pane, where the far end (in Arabic the start) would be cut off.
        auto *body = window->findChild<QScrollArea *>();
        QTRY_VERIFY(body->widget()->width() <= body->viewport()->width());
        // The answer is laid out at the width it is shown at (right to left, a wider layout
        // showed its end).
        QTRY_COMPARE(window->answerView()->document()->textWidth(), qreal(window->answerView()->width()));
        // A Latin title starts at the reading start in either direction.
        const Qt::Alignment start = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("table"))
                QVERIFY(label->alignment() & start);
    }

    // The first send of a session: the pane is shown while its answer is awaited and
    // only then gets the saved table. Its row, hidden until then, is laid out after it
    // turns visible; the caption and the file name are cut against that room, not
    // against what the hidden row had.
    void savedTableTextsUseTheRoomTheRowGets_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void savedTableTextsUseTheRoomTheRowGets()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QJsonObject pane = paneOf("v/table", {}, QStringLiteral("thinking"));
        pane.insert(QStringLiteral("question"), QStringLiteral("sum up"));
        QWidget host;
        host.setLayoutDirection(direction);
        auto *window = new PromptWindow(PaneInputs::fromPane(pane), 600, &host);
        host.resize(600, 700);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!window->savedTableRow()->isVisibleTo(&host));

        const QString docName = QStringLiteral("orvane_table_2026-12-16_10-15-00.csv");
        pane = paneOf("v/table", {exchange("sum up", "| a | b |\n|---|---|\n| 1 | 2 |")});
        pane.insert(QStringLiteral("docPath"), m_env->rootPath() + QLatin1Char('/') + docName);
        pane.insert(QStringLiteral("docName"), docName);
        window->setInputs(PaneInputs::fromPane(pane), 600);
        const QString caption = TsLocalizations::of(window).getText(QStringLiteral("78xqcstg"));
        const auto cutToItsRoom = [](const QLabel *label, const QString &text) {
            return label->text()
                == label->fontMetrics().elidedText(text, Qt::ElideRight, label->contentsRect().width());
        };
        QTRY_VERIFY(window->savedTableRow()->width() > 400);
        QTRY_COMPARE(window->savedTableCaption()->text(), caption);
        QTRY_COMPARE(window->savedTableName()->text(), docName);

        // A narrower pane cuts them again, against the room it leaves.
        window->setInputs(PaneInputs::fromPane(pane), 160);
        QTRY_VERIFY(window->savedTableRow()->width() < 160);
        QTRY_VERIFY(window->savedTableCaption()->text() != caption);
        QVERIFY(cutToItsRoom(window->savedTableCaption(), caption));
        QVERIFY(cutToItsRoom(window->savedTableName(), docName));
    }

    void pulseCurve_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start, faintest") << 0 << 0.235;
        QTest::newRow("halfway up") << 470 << 0.6175;
        QTest::newRow("top") << 940 << 1.0;
        QTest::newRow("halfway down") << 1410 << 0.6175;
        QTest::newRow("faintest again") << 1880 << 0.235;
        QTest::newRow("second cycle") << 1880 + 470 << 0.6175;
    }
    void pulseCurve()
    {
        QFETCH(int, elapsedMs);
        QFETCH(double, opacity);
        QCOMPARE(PaneStatusBar::pulseOpacityAt(elapsedMs), opacity);
    }

    // Shown bars pulse on the shared clock; a hidden one waits; the clock stops with the
    // last pulsing bar.
    void pulseMovesShownBarsAndStopsWithThem()
    {
        QWidget host;
        host.resize(200, 40);
        auto *shown = new PaneStatusBar(&host);
        auto *hidden = new PaneStatusBar(&host);
        hidden->hide();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        shown->startPulse();
        hidden->startPulse();
        QVERIFY(PaneStatusBar::pulseClockRunning());
        QCOMPARE(shown->opacity(), 0.235);
        QTRY_VERIFY(shown->opacity() > 0.5);
        QCOMPARE(hidden->opacity(), 0.235);
        // The pill over the pane's colour, which the bar paints around it itself.
        QPalette pane = host.palette();
        pane.setColor(QPalette::Window, Qt::red);
        host.setPalette(pane);
        shown->setColor(Qt::blue);
        shown->setOpacity(1.0);
        const QImage bar = shown->grab().toImage();
        QCOMPARE(bar.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(bar.pixelColor(bar.width() / 2, bar.height() / 2), QColor(Qt::blue));
        delete shown;
        QVERIFY(PaneStatusBar::pulseClockRunning());
        delete hidden;
        QVERIFY(!PaneStatusBar::pulseClockRunning());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<AudioPlayerLog> m_audioLog;
    FakeAudioPlayer *m_latestPlayer = nullptr;
};

QTEST_MAIN(TestAnswerStrip)
#include "tst_answer_strip.moc"
