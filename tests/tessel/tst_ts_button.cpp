/*
 * Drives the text button and the icon button with simulated clicks and keys, and checks how they
 * run a coroutine as their press handler. A click starts the handler, which often waits on a Gate;
 * meanwhile the button counts as loading, until the test emits opened() and the handler ends or
 * throws. Other tests end the wait through TaskEnd, or check what is drawn: label size, spinner,
 * focus look and mirrored icons. init() and cleanup() reset the state that tests share.
 */
#include "app_timings.h"
#include "file_threads.h"
#include "log_capture.h"
#include "log_categories.h"
#include "next_signal.h"
#include "task_end.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/ts_button.h"
#include "tessel/ts_spinner.h"
#include "test_environment.h"

#include <QCoro/QCoroSignal>
#include <QTest>
#include <stdexcept>

// Holds a running handler until the test lets it go.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // Has no arguments, so nextSignal() yields a std::monostate for it, and only the optional
    // around that tells whether the signal came.
    void opened();
};

namespace {
// The padding takes 8 pixels at each side, so a label has the width less 16 to itself; labelFits()
// counts on that 16.
TsButtonOptions optionsWith(double pixelSize, std::optional<int> width, QColor color = Qt::black)
{
    TsButtonOptions options;
    options.textStyle = TesselTheme::light().labelLarge();
    options.textStyle.font.setPixelSize(int(pixelSize));
    options.textStyle.color = color;
    options.height = 40;
    options.width = width;
    options.padding = QMargins(8, 0, 8, 0);
    options.color = Qt::darkGreen;
    return options;
}
} // namespace

class TestTsButton : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The fresh AppTimings must be assigned first, as it
    // would undo the switch that turns animations off.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        TesselTheme::initialize();
        appTimings() = AppTimings();
        appTimings().animationsEnabled = false;
    }
    // Runs after a failed test too. Without the reset, a test that follows
    // aPressCutShortByTheEndIsNoFailure() would start with the end already reached.
    void cleanup()
    {
        TaskEnd::resetForTesting();
        m_env.reset();
    }

    // Both button kinds: a press while the handler runs is ignored, a throwing handler
    // leaves the button ready (logged once), and removing the button mid-handler is safe.
    void runsOneHandlerAtATime_data()
    {
        QTest::addColumn<bool>("iconButton");
        QTest::newRow("TsButton") << false;
        QTest::newRow("TesselIconButton") << true;
    }
    // The first click makes runs 1 and the second changes nothing; the failing press makes it 2
    // and the last one 3. Only the last two throw, so the log ends with two "boom" lines.
    void runsOneHandlerAtATime()
    {
        QFETCH(bool, iconButton);
        Gate gate;
        int runs = 0;
        bool fail = false;
        // A coroutine lambda reads its captures through the closure object, also after a wait. The
        // running closure must therefore live until the handler ends, even when the button is
        // deleted first, as in the last step.
        AsyncPressHandler handler = [&]() -> QCoro::Task<void> {
            ++runs;
            co_await qCoro(&gate, &Gate::opened);
            if (fail)
                throw std::runtime_error("boom");
        };
        auto make = [&]() -> QAbstractButton * {
            if (iconButton)
                return new TesselIconButton({TsIcon{TsGlyph::ArrowBack, 24, Qt::black}}, handler, "Back");
            return new TsButton("Save", handler, optionsWith(14, std::nullopt));
        };
        // isLoading() is not part of QAbstractButton, so the cast follows the same flag that
        // make() used to choose the type.
        auto loading = [&](QAbstractButton *b) {
            return iconButton ? static_cast<TesselIconButton *>(b)->isLoading()
                              : static_cast<TsButton *>(b)->isLoading();
        };
        std::unique_ptr<QAbstractButton> button(make());
        button->show();
        QTest::mouseClick(button.get(), Qt::LeftButton);
        QTest::mouseClick(button.get(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(loading(button.get()));
        emit gate.opened();
        // Keeps the event loop running while it waits, since the button may learn of the handler's
        // end later than the signal.
        QTRY_VERIFY(!loading(button.get()));

        LogCapture log;
        fail = true;
        QTest::mouseClick(button.get(), Qt::LeftButton);
        emit gate.opened();
        QTRY_VERIFY(!loading(button.get()));
        QCOMPARE(log.lines().filter("boom").size(), 1);
        QTest::mouseClick(button.get(), Qt::LeftButton);
        QCOMPARE(runs, 3);
        // Gone while its handler runs: the end of the handler touches nothing.
        button.reset();
        // The handler still resumes and throws; the second "boom" line comes from it.
        emit gate.opened();
        QTRY_COMPARE(log.lines().filter("boom").size(), 2);
    }

    // A handler that fails tells the user in the notice bar, in words of our own: the
    // error's text goes to the log only.
    void failedPressShowsANotice()
    {
        QWidget window;
        window.resize(400, 300);
        auto *button = new TsButton(
            "Save",
            []() -> QCoro::Task<void> {
                throw std::runtime_error("The store is full");
                // Never reached, but it makes the lambda a coroutine. Without it the throw would
                // leave the call itself, with no Task to carry the error.
                co_return;
            },
            optionsWith(14, std::nullopt), &window);
        window.show();
        LogCapture log;
        QTest::mouseClick(button, Qt::LeftButton);
        NoticeBarHost *bar = NoticeBarHost::forContext(&window);
        QTRY_VERIFY(bar->isShowing());
        QCOMPARE(bar->text(), QStringLiteral("Something went wrong. Please try again."));
        QVERIFY(!button->isLoading());
        QCOMPARE(log.lines().filter(QStringLiteral("The store is full")).size(), 1);
    }

    // The program ends while a press waits: the press ends quietly, whether its next wait
    // gives up (TaskEnded) or its handler fails because of what the end did to its wait.
    // No warning and no notice: the end of the program is no failure.
    void aPressCutShortByTheEndIsNoFailure_data()
    {
        QTest::addColumn<bool>("handlerFailsItself");
        QTest::newRow("next wait ended") << false;
        QTest::newRow("failure after the end") << true;
    }
    void aPressCutShortByTheEndIsNoFailure()
    {
        QFETCH(bool, handlerFailsItself);
        QWidget window;
        window.resize(400, 300);
        Gate gate;
        auto *button = new TsButton(
            "Export",
            [&gate, handlerFailsItself]() -> QCoro::Task<void> {
                // The gate stays shut in this test, so the wait ends only through
                // TaskEnd::reach(), with an empty optional. The first row then goes on to the wait
                // in onFileThread(); the second throws here.
                const std::optional<std::monostate> opened = co_await nextSignal(&gate, &Gate::opened);
                if (!opened && handlerFailsItself)
                    throw std::runtime_error("Operation canceled");
                // A named local lives in the coroutine's frame, so the function outlasts the wait
                // below.
                const std::function<void()> work = [] {};
                co_await onFileThread<void>(work);
            },
            optionsWith(14, std::nullopt), &window);
        window.show();
        LogCapture log(lcUi());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isLoading());
        TaskEnd::reach();
        QTRY_VERIFY(!button->isLoading());
        // Lets a queued notice appear first; the check for no notice could otherwise pass too
        // early.
        QCoreApplication::processEvents();
        QVERIFY2(!NoticeBarHost::forContext(&window)->isShowing(),
                 qPrintable(NoticeBarHost::forContext(&window)->text()));
        QVERIFY2(log.lines().filter(QStringLiteral("failed")).isEmpty(), qPrintable(log.lines().join('\n')));
    }

    // The focus look shows for focus that came from the keyboard, not after a click.
    void focusLookOnlyFromTheKeyboard()
    {
        QWidget window;
        auto *first = new TsButton("First", {}, optionsWith(14, 120), &window);
        auto *second = new TsButton("Second", {}, optionsWith(14, 120), &window);
        // Both buttons are 40 high, so this one leaves the first uncovered and ends at 100, inside
        // the window's 120.
        second->move(0, 60);
        window.resize(200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage unfocused = second->grab().toImage();
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QCOMPARE(second->grab().toImage(), unfocused);
        // Moves the focus back so that Tab leads to the second button: the tab order follows the
        // order in which the children were made.
        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY(second->grab().toImage() != unfocused);
    }

    void spinnerStandsInForTheLabel()
    {
        Gate gate;
        TsButton button(
            "Continue", [&]() -> QCoro::Task<void> { co_await qCoro(&gate, &Gate::opened); },
            optionsWith(14, std::nullopt, QColor()));
        button.show();
        // Measured before the click, because swapping the label for the spinner must not change
        // the width and shift a layout around it.
        const int width = button.width();
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.spinner()->isVisible());
        QCOMPARE(button.spinner()->size(), QSize(23, 23));
        QCOMPARE(button.spinner()->color(), QColor(Qt::white)); // a style without colour
        QCOMPARE(button.sizeHint().width(), width);
        QCOMPARE(button.width(), width);
        emit gate.opened();
        QTRY_VERIFY(!button.spinner()->isVisible());
    }

    // A width of 0 means that the row fixes none, and a drawn size of -1 that labelFits() works
    // the case out. In the last row 60 - 16 leaves 44 pixels, too few for the label even at 12, so
    // it is cut.
    void labelFits_data()
    {
        QTest::addColumn<double>("styleSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("drawnSize");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits: kept") << 16.0 << 400 << "Save" << 16 << false;
        QTest::newRow("10 drawn at 12") << 10.0 << 400 << "Save" << 12 << false;
        QTest::newRow("shrinks") << 20.0 << 0 << "Create account" << -1 << false;
        QTest::newRow("12 then ellipsis") << 14.0 << 60 << "A very long label indeed" << 12 << true;
    }
    void labelFits()
    {
        QFETCH(double, styleSize);
        QFETCH(int, width);
        QFETCH(QString, label);
        QFETCH(int, drawnSize);
        QFETCH(bool, elided);
        TsButtonOptions options = optionsWith(styleSize, width > 0 ? std::optional<int>(width) : std::nullopt);
        if (drawnSize < 0) { // room for the label at 15 but not at 20
            QFont at15 = options.textStyle.font;
            at15.setPixelSize(15);
            // Measured with the font in use, so the case holds whatever font the machine has: the
            // label fills the space exactly at 15, plus 16 for the padding.
            options.width = QFontMetrics(at15).horizontalAdvance(label) + 16;
        }
        TsButton button(label, {}, options);
        button.show();
        const TsButton::FittedLabel fitted = button.fittedLabel();
        QCOMPARE(fitted.pixelSize, drawnSize < 0 ? 15 : drawnSize);
        QCOMPARE(fitted.text != label, elided);
        if (elided) {
            QFont at12 = options.textStyle.font;
            at12.setPixelSize(12);
            QVERIFY(QFontMetrics(at12).horizontalAdvance(fitted.text) <= width - 16);
            QVERIFY(fitted.text.size() < label.size());
        }
    }

    void sizeZeroHidesTheLabel()
    {
        TsButtonOptions options = optionsWith(14, 80);
        // This flag alone hides the label; the font size stays at 14.
        options.labelHidden = true;
        TsButton button("Hidden", {}, options);
        button.show();
        QVERIFY(button.fittedLabel().text.isEmpty());
    }

    void iconButtonTakesANewConfiguration()
    {
        TesselIconButton button({TsIcon{TsGlyph::ArrowBack, 24, Qt::black}}, {}, "Back");
        QCOMPARE(button.size(), QSize(40, 40));
        // auto makes a copy, so the new colour reaches the button only through setConfiguration(),
        // and the other settings go back unchanged.
        auto configuration = button.configuration();
        configuration.icon.color = Qt::red;
        button.setConfiguration(configuration);
        QCOMPARE(button.effectiveIcon().color, QColor(Qt::red));
    }

    // The back arrow points to the reading start: left in English, right in Arabic.
    void arrowMirrorsInArabic()
    {
        // An arrow has more dark pixels on the side of its head, so the fuller side shows where it
        // points. A tie counts as not left.
        auto arrowTipIsLeft = [](Qt::LayoutDirection direction) {
            TesselIconButton button({TsIcon{TsGlyph::ArrowBack, 24, Qt::black}}, {}, "Back");
            button.setLayoutDirection(direction);
            const QImage image = button.grab().toImage();
            int left = 0, right = 0; // dark pixels in the left and right thirds of the middle row band
            // A 24-pixel icon centred in the 40-pixel button covers 8 to 31 (8 + 24 + 8). Columns
            // 8 to 19 count as left and 20 to 31 as right. The coordinates fit only at a device
            // pixel ratio of 1.
            for (int y = 14; y < 26; ++y)
                for (int x = 8; x < 32; ++x)
                    if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 100)
                        (x < 20 ? left : right)++;
            return left > right;
        };
        QVERIFY(arrowTipIsLeft(Qt::LeftToRight));
        QVERIFY(!arrowTipIsLeft(Qt::RightToLeft));
    }

    // Media controls keep their shape in Arabic: Play still points right.
    void mediaIconsAreNotMirrored_data()
    {
        // The glyph travels as an int, which QtTest can store without a metatype declaration for
        // the enum; the test casts it back.
        QTest::addColumn<int>("glyph");
        for (TsGlyph glyph : {TsGlyph::Play, TsGlyph::VolumeUp, TsGlyph::VolumeOff})
            QTest::addRow("%d", int(glyph)) << int(glyph);
    }
    void mediaIconsAreNotMirrored()
    {
        QFETCH(int, glyph);
        auto picture = [glyph](Qt::LayoutDirection direction) {
            TesselIconButton button({TsIcon{TsGlyph(glyph), 24, Qt::black}}, {}, "Media");
            button.setLayoutDirection(direction);
            return button.grab().toImage();
        };
        QCOMPARE(picture(Qt::RightToLeft), picture(Qt::LeftToRight));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestTsButton)
#include "tst_ts_button.moc"
