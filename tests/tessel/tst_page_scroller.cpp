#include "tessel/page_scroller.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A grid of buttons, each 120x40, four across and six down: wider and higher than the
// view the tests give it.
QWidget *buttonGrid()
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 4; ++column) {
            auto *button = new QPushButton(QStringLiteral("%1.%2").arg(row).arg(column));
            button->setFixedSize(120, 40);
            layout->addWidget(button, row, column);
        }
    }
    return grid;
}

bool wholeInView(const QScrollArea *area, const QWidget *child)
{
    return area->viewport()->rect().contains(QRect(child->mapTo(area->viewport(), QPoint(0, 0)), child->size()));
}

} // namespace

class TestPageScroller : public QObject
{
    Q_OBJECT
private slots:
    // The window holds the content's least width and its bar beside it; up and down, a
    // view of its own least height.
    void asksForTheWidthOfWhatItHolds()
    {
        QWidget *grid = buttonGrid();
        PageScroller area(grid);
        const int bar = area.verticalScrollBar()->sizeHint().width();
        QCOMPARE(area.minimumSizeHint().width(), grid->minimumSizeHint().width() + bar);
        QCOMPARE(area.minimumSizeHint().height(), PageScroller::leastViewHeight);
        PageScroller low(new QPushButton(QStringLiteral("Only one")));
        QVERIFY(low.minimumSizeHint().height() < PageScroller::leastViewHeight);
    }

    // In a view smaller than what it holds both ways, every control that takes the focus
    // comes wholly into view, by Tab from within and from a field outside the area, with
    // the interface read either way.
    void theFocusedControlComesIntoView_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void theFocusedControlComesIntoView()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        column->addWidget(field);
        auto *area = new PageScroller(buttonGrid());
        column->addWidget(area);
        window.setFixedSize(300, 220); // smaller than the area asks
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QVERIFY(area->verticalScrollBar()->isVisible());

        const QList<QPushButton *> buttons = area->widget()->findChildren<QPushButton *>();
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            field->setFocus();
            QSet<QPushButton *> reached;
            // The area itself takes the focus too, to be scrolled with the keys.
            for (int press = 0; press < 2 * buttons.size() && reached.size() < buttons.size(); ++press) {
                QTest::keyClick(window.windowHandle(), Qt::Key_Tab, modifiers);
                auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
                if (!focused)
                    continue;
                reached.insert(focused);
                QVERIFY2(wholeInView(area, focused), qPrintable(focused->text() + QStringLiteral(" is out of view")));
            }
            QCOMPARE(reached.size(), buttons.size());
        }
        // A click on the field and a button half in view: the button is shown whole.
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        QPushButton *cut = nullptr;
        for (QPushButton *button : buttons) {
            const QRect at(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
            if (area->viewport()->rect().intersects(at) && !area->viewport()->rect().contains(at))
                cut = button;
        }
        QVERIFY(cut);
        cut->setFocus(Qt::MouseFocusReason);
        QVERIFY(wholeInView(area, cut));
    }

    // A control that gives up the focus while the area goes calls nothing of the area.
    void goesWithAFocusedControl()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *area = new PageScroller(buttonGrid());
        column->addWidget(area);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        area->widget()->findChild<QPushButton *>()->setFocus();
        delete area;
        QVERIFY(!window.findChild<QPushButton *>());
    }
};

QTEST_MAIN(TestPageScroller)
#include "tst_page_scroller.moc"
