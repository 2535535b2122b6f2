#include "app_timings.h"
#include "await_outcome.h"
#include "file_picker.h"
#include "platform_services.h"
#include "tessel/anchored_popup.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_spinner.h"
#include "tessel/upload_data.h"
#include "test_environment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

// Answers each pick with the next scripted result (files, or nothing for a cancel).
class ScriptedFilePicker final : public FilePicker
{
public:
    QList<std::optional<QList<PickedFile>>> answers;
    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles() override
    {
        std::optional<QList<PickedFile>> answer = answers.takeFirst();
        co_return answer;
    }
};

namespace {

// Presses a key as the window system delivers it: to whatever holds the focus in the window.
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

void type(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// A card with a field, a button, and a hidden and a disabled button that Tab passes by.
QWidget *formCard()
{
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->addWidget(new QLabel(QStringLiteral("A form")));
    column->addWidget(new QLineEdit);
    auto *hidden = new QPushButton(QStringLiteral("Hidden"));
    hidden->hide();
    column->addWidget(hidden);
    auto *disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    column->addWidget(disabled);
    column->addWidget(new QPushButton(QStringLiteral("Save")));
    return card;
}

// A sheet whose text field takes the focus when the sheet opens.
QWidget *fieldSheet()
{
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    auto *field = new QPlainTextEdit;
    column->addWidget(field);
    column->addWidget(new QPushButton(QStringLiteral("Save")));
    sheet->setFocusProxy(field);
    return sheet;
}

} // namespace

class TestOverlays : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        appTimings() = AppTimings();
        appTimings().animationsEnabled = false;
        auto picker = std::make_unique<ScriptedFilePicker>();
        m_picker = picker.get();
        PlatformServices::setFilePicker(std::move(picker));
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        m_window->show();
    }
    void cleanup()
    {
        m_window.reset();
        m_env.reset();
    }

    void noticesQueueUnlessTheCurrentOneIsHidden()
    {
        showNoticeSnackBar(m_window.get(), "first", 60);
        showErrorSnackBar(m_window.get(), "second");
        NoticeBarHost *bar = NoticeBarHost::forContext(m_window.get());
        QCOMPARE(bar->text(), QStringLiteral("first"));
        QCOMPARE(bar->queuedCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(bar->text(), QStringLiteral("second"), 2000);
        QCOMPARE(bar->backgroundColor(), TesselTheme::of(m_window.get()).error());
        QCOMPARE(bar->durationMs(), 4000);
        bar->hideNotice();
        showPlainSnackBar(m_window.get(), "third");
        QCOMPARE(bar->text(), QStringLiteral("third"));
        QCOMPARE(bar->backgroundColor(), TesselTheme::of(m_window.get()).primaryText());
    }

    void uploadNoticeReplacesAtOnceWithItsSpinner_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void uploadNoticeReplacesAtOnceWithItsSpinner()
    {
        QFETCH(bool, dark);
        TesselTheme::saveThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        showNoticeSnackBar(m_window.get(), "older");
        showUploadMessage(m_window.get(), "Uploading file...", true);
        NoticeBarHost *bar = NoticeBarHost::forContext(m_window.get());
        QCOMPARE(bar->text(), QStringLiteral("Uploading file..."));
        QCOMPARE(bar->queuedCount(), 0);
        QCOMPARE(bar->durationMs(), 86400000);
        QVERIFY(bar->spinner());
        QCOMPARE(bar->spinner()->color(),
                 dark ? QColor::fromRgba(0xFF0B3EFF) : TesselTheme::of(m_window.get()).primary());
        // The spinner leads the text on the reading side, 10 apart.
        QTRY_COMPARE(bar->spinner()->geometry().right() + 1 + 10, findLabel(bar)->geometry().left());
        showUploadMessage(m_window.get(), "Success!");
        QCOMPARE(bar->text(), QStringLiteral("Success!"));
        QVERIFY(!bar->spinner());
        QCOMPARE(bar->durationMs(), 4000);

        m_window->setLayoutDirection(Qt::RightToLeft);
        showUploadMessage(m_window.get(), "Uploading file...", true);
        QTRY_COMPARE(findLabel(bar)->geometry().right() + 1 + 10, bar->spinner()->geometry().left());
    }

    void selectFilesGivesStoragePaths()
    {
        m_picker->answers = {QList<PickedFile>{{"report.final.pdf", "pdf"}, {"README", "text"}}, std::nullopt,
                             QList<PickedFile>{}};
        const auto files = awaitTask(selectFiles(QStringLiteral("user42")));
        QVERIFY(files);
        QCOMPARE(files->size(), 2);
        static const QRegularExpression form("^users/user42/uploads/\\d+_(\\d)\\.(.+)$");
        const auto first = form.match(files->at(0).storagePath);
        const auto second = form.match(files->at(1).storagePath);
        QVERIFY2(first.hasMatch(), qPrintable(files->at(0).storagePath));
        QCOMPARE(first.captured(1), QStringLiteral("0"));
        QCOMPARE(first.captured(2), QStringLiteral("pdf"));
        QCOMPARE(second.captured(1), QStringLiteral("1"));
        QCOMPARE(second.captured(2), QStringLiteral("README"));
        QCOMPARE(files->at(0).bytes, QByteArray("pdf"));
        QCOMPARE(files->at(1).originalFilename, QStringLiteral("README"));
        // Cancelled, or nothing chosen: nothing, and no notice.
        QVERIFY(!awaitTask(selectFiles(QStringLiteral("user42"))));
        QVERIFY(!awaitTask(selectFiles(QStringLiteral("user42"))));
        QVERIFY(!m_window->findChild<NoticeBarHost *>());
    }

    void dialogsAnswerWithoutANestedLoop()
    {
        auto choice = showMessageDialog(m_window.get(), "Update", "A new version is out.", {"Later", "Open"}, 0);
        auto *overlay = m_window->findChild<ModalOverlay *>();
        QVERIFY(overlay);
        auto *open = overlay->findChildren<QAbstractButton *>().last();
        QCOMPARE(open->accessibleName(), QStringLiteral("Open"));
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(awaitTask(std::move(choice)), 1);

        // Esc and a tap outside give the dismissing choice (false for yes/no).
        auto confirm = showConfirmDialog(m_window.get(), "Delete?", "It cannot be undone.", "Delete", "Cancel");
        QTest::keyClick(m_window->findChild<ModalOverlay *>(), Qt::Key_Escape);
        QCOMPARE(awaitTask(std::move(confirm)), false);
        auto *sheetContent = new QLabel("sheet");
        sheetContent->setMinimumHeight(120);
        auto sheet = showBottomSheet(m_window.get(), sheetContent, 7);
        const auto *sheetOverlay = ModalOverlay::of(sheetContent);
        QCOMPARE(QRect(sheetContent->mapTo(sheetOverlay, QPoint(0, 0)), sheetContent->size()),
                 QRect(0, 400 - 120, 600, 120));
        QTest::mouseClick(m_window->findChild<ModalOverlay *>(), Qt::LeftButton, {}, QPoint(300, 20));
        QCOMPARE(awaitTask(std::move(sheet)), 7);
    }

    // Tab and Shift+Tab go round the controls of the card, past hidden and disabled
    // ones, or stay on the layer when the card has none; nothing behind it takes the focus.
    void tabGoesRoundTheCard_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("stops");
        QTest::newRow("message") << QStringLiteral("message") << 2;
        QTest::newRow("form") << QStringLiteral("form") << 2;
        QTest::newRow("no controls") << QStringLiteral("label") << 0;
    }
    void tabGoesRoundTheCard()
    {
        QFETCH(QString, card);
        QFETCH(int, stops);
        QWidget *window = m_window.get();
        auto *behind = new QLineEdit(window);
        behind->show();
        behind->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(QApplication::focusWidget(), behind);
        QCoro::Task<int> shown = card == QStringLiteral("message")
            ? showMessageDialog(window, "A title", "A text.", {"No", "Yes"}, 0)
            : showDialog(window, card == QStringLiteral("form") ? formCard() : new QLabel("Only a text"), 0);
        auto *overlay = window->findChild<ModalOverlay *>();
        QVERIFY(overlay);
        for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            QList<QWidget *> visited;
            for (int i = 0; i < 2 * stops + 2; ++i) {
                QWidget *focused = QApplication::focusWidget();
                QVERIFY2(focused == overlay || overlay->isAncestorOf(focused),
                         qPrintable(QStringLiteral("the focus went to %1")
                                        .arg(focused ? focused->metaObject()->className() : "nothing")));
                visited.append(focused);
                press(window, Qt::Key_Tab, modifiers);
            }
            if (stops == 0) {
                QCOMPARE(QSet<QWidget *>(visited.cbegin(), visited.cend()), QSet<QWidget *>{overlay});
                continue;
            }
            // After the first press the focus is on a control; from then on it goes round.
            const QList<QWidget *> round = visited.mid(1, stops);
            QCOMPARE(QSet<QWidget *>(round.cbegin(), round.cend()).size(), stops);
            for (int i = 1; i < visited.size(); ++i)
                QCOMPARE(visited.at(i), round.at((i - 1) % stops));
            for (QWidget *control : round)
                QVERIFY(control->isVisible() && control->isEnabled() && control != overlay);
        }
        press(window, Qt::Key_Escape);
        QCOMPARE(awaitTask(std::move(shown)), 0);
        QCOMPARE(QApplication::focusWidget(), behind);
        QVERIFY(behind->text().isEmpty());
    }

    // A card wider than the window scrolls sideways; Tab brings each of its buttons
    // wholly into view, with the interface read either way.
    void tabBringsAWideCardsControlsIntoView_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void tabBringsAWideCardsControlsIntoView()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget *window = m_window.get();
        window->setLayoutDirection(direction);
        window->resize(400, 300);
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *card = new QWidget;
        auto *row = new QHBoxLayout(card);
        for (int i = 0; i < 5; ++i) {
            auto *button = new QPushButton(QString::number(i));
            button->setFixedWidth(130);
            row->addWidget(button);
        }
        QCoro::Task<int> shown = showDialog(window, card, 0);
        auto *frame = window->findChild<QScrollArea *>(QStringLiteral("modalFrame"));
        QVERIFY(frame && frame->horizontalScrollBar()->isVisible());
        QSet<QWidget *> reached;
        for (int i = 0; i < 12; ++i) {
            press(window, Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            if (focused == frame)
                continue; // the frame takes the focus too, to be scrolled with the keys
            QVERIFY(card->isAncestorOf(focused));
            reached.insert(focused);
            const QRect at(focused->mapTo(frame->viewport(), QPoint(0, 0)), focused->size());
            QVERIFY2(
                frame->viewport()->rect().contains(at),
                qPrintable(
                    QStringLiteral("the button %1 is out of view").arg(static_cast<QPushButton *>(focused)->text())));
        }
        QCOMPARE(reached.size(), 5);
        press(window, Qt::Key_Escape);
        QCOMPARE(awaitTask(std::move(shown)), 0);
    }

    // No key reaches what a layer covers, also when a widget behind it takes the focus
    // while it shows; a layer over a layer keeps the keyboard in the top one; each gives
    // the focus back where it was when it closes.
    void keysNeverReachWhatTheLayerCovers()
    {
        QWidget *window = m_window.get();
        auto *behind = new QLineEdit(window);
        behind->show();
        behind->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto first = showMessageDialog(window, "First", "A text.", {"No", "Yes"}, 0);
        auto *lower = window->findChild<ModalOverlay *>();
        type(window, "abc");
        press(window, Qt::Key_Up);
        behind->setFocus(); // a screen behind focuses its field, say after a load
        QVERIFY(lower->isAncestorOf(QApplication::focusWidget()));
        type(window, "de");
        QCOMPARE(behind->text(), QString());

        press(window, Qt::Key_Tab);
        QWidget *lowerFocus = QApplication::focusWidget();
        QVERIFY(lower->isAncestorOf(lowerFocus));
        auto second = showDialog(window, formCard(), 5);
        ModalOverlay *upper = ModalOverlay::of(QApplication::focusWidget());
        QVERIFY(upper && upper != lower);
        for (int i = 0; i < 6; ++i) {
            press(window, Qt::Key_Tab, i % 2 ? Qt::ShiftModifier : Qt::NoModifier);
            press(window, Qt::Key_Tab);
            QCOMPARE(ModalOverlay::of(QApplication::focusWidget()), upper);
        }
        lowerFocus->setFocus(); // the layer below cannot take it either
        QCOMPARE(ModalOverlay::of(QApplication::focusWidget()), upper);
        press(window, Qt::Key_Escape);
        QCOMPARE(awaitTask(std::move(second)), 5);
        QVERIFY(!first.isReady());
        QCOMPARE(QApplication::focusWidget(), lowerFocus);
        press(window, Qt::Key_Escape);
        QCOMPARE(awaitTask(std::move(first)), 0);
        QCOMPARE(QApplication::focusWidget(), behind);
        type(window, "f");
        QCOMPARE(behind->text(), QStringLiteral("f"));
    }

    // Esc ends every layer that a tap on the scrim ends: a question without a title, a
    // sheet whose text field holds the focus, a card without controls.
    void escapeEndsEveryLayer_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::newRow("question without a title") << QStringLiteral("untitled");
        QTest::newRow("sheet with a focused field") << QStringLiteral("sheet");
        QTest::newRow("sheet whose field lets the focus go") << QStringLiteral("let-go sheet");
        QTest::newRow("card without controls") << QStringLiteral("label");
    }
    void escapeEndsEveryLayer()
    {
        QFETCH(QString, layer);
        QWidget *window = m_window.get();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCoro::Task<int> shown = layer == QStringLiteral("untitled")
            ? showMessageDialog(window, QString(), "Delete all facts in this project?", {"Cancel", "Delete"}, 3)
            : layer.endsWith(QStringLiteral("sheet")) ? showBottomSheet(window, fieldSheet(), 3)
                                                      : showDialog(window, new QLabel("Only a text"), 3);
        if (layer.endsWith(QStringLiteral("sheet")))
            QVERIFY(qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()));
        // A tap beside the field gives the focus to the layer before the sheet clears the
        // field's; here the field gives it up by itself.
        if (layer == QStringLiteral("let-go sheet"))
            QApplication::focusWidget()->clearFocus();
        press(window, Qt::Key_Escape);
        QVERIFY(shown.isReady());
        QCOMPARE(awaitTask(std::move(shown)), 3);
        QVERIFY(!window->findChild<ModalOverlay *>() || !window->findChild<ModalOverlay *>()->isVisible());
    }

    // In a window too low for a message, its text scrolls with the keys once Tab reaches it.
    void aScrollingTextScrollsWithTheKeys()
    {
        QWidget *window = m_window.get();
        window->resize(480, 240);
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QString text = QStringLiteral("A sentence that wraps. ").repeated(40);
        auto choice = showMessageDialog(window, "A title", text, {"No", "Yes"}, 0);
        QScrollArea *scroller = nullptr;
        for (int i = 0; i < 4 && !scroller; ++i) {
            press(window, Qt::Key_Tab);
            if (auto *area = qobject_cast<QScrollArea *>(QApplication::focusWidget());
                area && qobject_cast<QLabel *>(area->widget()))
                scroller = area;
        }
        QVERIFY(scroller);
        QCOMPARE(scroller->verticalScrollBar()->value(), 0);
        press(window, Qt::Key_PageDown);
        QVERIFY(scroller->verticalScrollBar()->value() > 0);
        press(window, Qt::Key_Escape);
        QCOMPARE(awaitTask(std::move(choice)), 0);
    }

    // A window too low for a message: the card fits the window, its title and buttons
    // stay in view, and the text scrolls through all its lines.
    void aLongMessageScrollsItsTextAlone()
    {
        m_window->resize(480, 240);
        const QString text = QStringLiteral("A sentence that wraps. ").repeated(40) + QStringLiteral("The last line.");
        auto choice = showMessageDialog(m_window.get(), "A title", text, {"No", "Yes"}, 0);
        auto *overlay = m_window->findChild<ModalOverlay *>();
        QVERIFY(overlay);
        QWidget *card = overlay->content();
        QTRY_COMPARE(card->visibleRegion().boundingRect(), card->rect()); // whole, inside the window
        const QRect cardArea(card->mapTo(overlay, QPoint(0, 0)), card->size());
        QVERIFY(overlay->rect().contains(cardArea));
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
            QVERIFY(cardArea.contains(QRect(button->mapTo(overlay, QPoint(0, 0)), button->size())));
            QCOMPARE(button->height(), button->sizeHint().height());
        }
        const QList<QLabel *> labels = card->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QVERIFY(cardArea.contains(QRect(labels.at(0)->mapTo(overlay, QPoint(0, 0)), labels.at(0)->size())));
        QLabel *message = labels.at(1);
        auto *scroller = qobject_cast<QScrollArea *>(message->parentWidget()->parentWidget());
        QVERIFY(scroller);
        QVERIFY(cardArea.contains(QRect(scroller->mapTo(overlay, QPoint(0, 0)), scroller->size())));
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
        QCOMPARE(scroller->verticalScrollBar()->maximum(), message->height() - scroller->viewport()->height());
        QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
        overlay->done(0);
        QCOMPARE(awaitTask(std::move(choice)), 0);
    }

    // A window too low for a message takes the height the card lacks from its text alone:
    // the title and the buttons keep the height their lines need. A window too low even
    // for that scrolls the whole card, every part at its full height.
    void aLowWindowTakesItsHeightFromTheText_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("wholeScrolls");
        QTest::newRow("low") << QSize(420, 300) << false;
        QTest::newRow("too low") << QSize(420, 150) << true;
    }
    void aLowWindowTakesItsHeightFromTheText()
    {
        QFETCH(QSize, window);
        QFETCH(bool, wholeScrolls);
        m_window->resize(window);
        const QString title = QStringLiteral("A title long enough to wrap over three or four lines of this card");
        const QString text = QStringLiteral("A sentence that wraps. ").repeated(12);
        auto choice = showMessageDialog(m_window.get(), title, text, {"No", "Yes"}, 0);
        auto *overlay = m_window->findChild<ModalOverlay *>();
        QWidget *card = overlay->content();
        QTRY_VERIFY(!card->findChild<QLabel *>()->size().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QLabel *> labels = card->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QLabel *heading = labels.at(0);
        QVERIFY(heading->heightForWidth(heading->width()) > 2 * heading->fontMetrics().lineSpacing());
        QCOMPARE(heading->height(), heading->heightForWidth(heading->width()));
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>())
            QCOMPARE(button->height(), button->sizeHint().height());
        auto *textArea = qobject_cast<QScrollArea *>(labels.at(1)->parentWidget()->parentWidget());
        auto *frame = overlay->findChild<QScrollArea *>(QStringLiteral("modalFrame"));
        QCOMPARE(frame->verticalScrollBar()->isVisible(), wholeScrolls);
        QCOMPARE(textArea->verticalScrollBar()->maximum() > 0, !wholeScrolls);
        QVERIFY(QRect(QPoint(0, 0), m_window->size()).contains(frame->geometry()));
        overlay->done(0);
        QCOMPARE(awaitTask(std::move(choice)), 0);
    }

    // A content that cannot be as small as the window is given the least it can be, and
    // the dialog scrolls it; in a window that holds it, it is shown whole and still.
    void aContentLargerThanTheWindowScrolls()
    {
        auto *content = new QWidget;
        content->setMinimumSize(700, 500);
        auto shown = showDialog(m_window.get(), content, 0);
        auto *frame = qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget());
        QVERIFY(frame);
        QCOMPARE(content->size(), QSize(700, 500));
        QVERIFY(QRect(QPoint(0, 0), m_window->size()).contains(frame->geometry()));
        QCOMPARE(frame->horizontalScrollBar()->maximum(), 700 - frame->viewport()->width());
        QCOMPARE(frame->verticalScrollBar()->maximum(), 500 - frame->viewport()->height());

        m_window->resize(1000, 800);
        QTRY_COMPARE(content->visibleRegion().boundingRect(), content->rect());
        QCOMPARE(frame->size(), QSize(700, 500));
        ModalOverlay::of(content)->done(0);
        QCOMPARE(awaitTask(std::move(shown)), 0);
    }

    // A dialog or sheet that goes with its window, unanswered, ends its waiter there and
    // then with no answer, so that nothing waits for it for good.
    void overlaysGoneWithTheirWindowEndTheirWaiters()
    {
        auto choice = showMessageDialog(m_window.get(), "Update", "A new version is out.", {"Later", "Open"}, 0);
        auto confirm = showConfirmDialog(m_window.get(), "Delete?", "It cannot be undone.", "Delete", "Cancel");
        auto sheet = showBottomSheet(m_window.get(), new QLabel("sheet"), 7);
        QCOMPARE(m_window->findChildren<ModalOverlay *>().size(), 3);
        m_window.reset();
        QVERIFY(choice.isReady());
        QVERIFY(confirm.isReady());
        QVERIFY(sheet.isReady());
        QCOMPARE(awaitTask(std::move(choice)), -1);
        QCOMPARE(awaitTask(std::move(confirm)), false);
        QCOMPARE(awaitTask(std::move(sheet)), -1);
    }

    void popupOpensOnTheAnchorsStartEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("English") << Qt::LeftToRight;
        QTest::newRow("Arabic") << Qt::RightToLeft;
    }
    void popupOpensOnTheAnchorsStartEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        m_window->setLayoutDirection(direction);
        auto *anchor = new QWidget(m_window.get());
        anchor->setGeometry(200, 50, 200, 40);
        anchor->show();
        AnchoredPopup popup(anchor);
        popup.setFixedSize(120, 80);
        popup.openAt(anchor);
        const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
        QCOMPARE(popup.geometry().top(), anchorTopLeft.y() + 40);
        if (direction == Qt::LeftToRight)
            QCOMPARE(popup.geometry().left(), anchorTopLeft.x());
        else
            QCOMPARE(popup.geometry().right(), anchorTopLeft.x() + 199);
    }

private:
    static QLabel *findLabel(QWidget *bar) { return bar->findChild<QLabel *>(); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    ScriptedFilePicker *m_picker = nullptr;
};

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
