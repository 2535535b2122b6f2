// Every dialog and bottom sheet of the app shows all it says: each text at its full height
// for the width it gets, inside the card, and every button in view, in English and Arabic,
// in a large window, a narrow one, a small one and a low one. Each keeps the keyboard
// while it shows.

#include "app_state.h"
#include "company_world.h"
#include "components/api_key_card/api_key_card.h"
#include "components/dialog_named_changeplandialog/dialog_named_changeplandialog_widget.h"
#include "components/dialog_named_revokememberdialog/dialog_named_revokememberdialog_widget.h"
#include "components/facteditsheet_a_bottom/facteditsheet_a_bottom_widget.h"
#include "components/generated_button.h"
#include "components/projectnamesheet_a_bottom/projectnamesheet_a_bottom_widget.h"
#include "components/tap_area/tap_area.h"
#include "custom_code/widgets/team_member_list.h"
#include "detached_task.h"
#include "dialog_support.h"
#include "my_app.h"
#include "pages/multi_prompt_workspace/new_project_sheet.h"
#include "pages/user_profile/sections/account_deletion_section.h"
#include "pages/user_profile/sections/company_plan_card.h"
#include "pages/user_profile/sections/key_management_panel.h"
#include "pages/user_profile/user_profile_model.h"
#include "pages/user_profile/user_profile_widget.h"
#include "screen_shots.h"
#include "tessel/async_press.h"
#include "tessel/modal_overlay.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace typed = fakecloud::typed;

namespace {

QCoro::Task<ActionResult> savesNothing(QString)
{
    co_return ActionResult::success();
}

QCoro::Task<> showOver(QWidget *window, QWidget *content, bool sheet)
{
    if (sheet)
        co_await showBottomSheet(window, content, 0);
    else
        co_await showDialog(window, content, 0);
}

// The scroll area between the widget and the overlay's card, if the widget scrolls
// inside the card.
const QAbstractScrollArea *scrollerOf(const QWidget *widget, const QWidget *card)
{
    for (const QWidget *w = widget->parentWidget(); w && w != card; w = w->parentWidget())
        if (const auto *scroller = qobject_cast<const QAbstractScrollArea *>(w))
            return scroller;
    return nullptr;
}

QRect areaIn(const QWidget *widget, const QWidget *overlay)
{
    return QRect(widget->mapTo(overlay, QPoint(0, 0)), widget->size());
}

// Where the widget can be seen in the overlay: its own rectangle, or the view of the
// scroll area of the card it sits in, through which every part of it can be brought
// into sight.
QRect seenArea(const QWidget *widget, const QWidget *card, const QWidget *overlay)
{
    const QAbstractScrollArea *scroller = scrollerOf(widget, card);
    return scroller ? areaIn(scroller->viewport(), overlay) : areaIn(widget, overlay);
}

// How much of a card may scroll in a window: none of it, sideways only (a card wider at
// its least than the window, in a window with the height for all of it), or the whole
// card (a window lower than the least the card can be).
enum class Scrolling { None, Sideways, Whole };

// What of the shown overlay cannot be read or reached; empty when all of it can. A text
// inside the card may scroll only where `textMayScroll`, in a window too low for all of it.
QStringList hiddenParts(const ModalOverlay *overlay, Scrolling scrolling, bool textMayScroll)
{
    QStringList hidden;
    const QWidget *card = overlay->content();
    const QRect cardArea = areaIn(card, overlay);
    const QRect inView = card->visibleRegion().boundingRect();
    const auto *frame = overlay->findChild<const QScrollArea *>(QStringLiteral("modalFrame"));
    const QString shows = QStringLiteral("the card shows %1x%2 of its %3x%4 in the window %5x%6")
                              .arg(inView.width())
                              .arg(inView.height())
                              .arg(card->width())
                              .arg(card->height())
                              .arg(overlay->width())
                              .arg(overlay->height());
    if (scrolling == Scrolling::None && inView != card->rect())
        hidden.append(shows);
    if (scrolling == Scrolling::Sideways && inView.height() != card->height())
        hidden.append(shows);
    if (scrolling != Scrolling::Whole && frame->verticalScrollBar()->isVisible())
        hidden.append(QStringLiteral("a bar up and down shows in a window with the height for the card"));
    // Every part of the card can be brought into view, none is left under a bar.
    const QSize reach = frame->viewport()->size()
        + QSize(frame->horizontalScrollBar()->maximum(), frame->verticalScrollBar()->maximum());
    if (reach.width() < card->width() || reach.height() < card->height())
        hidden.append(QStringLiteral("only %1x%2 of the card's %3x%4 can be scrolled into view")
                          .arg(reach.width())
                          .arg(reach.height())
                          .arg(card->width())
                          .arg(card->height()));
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(card) || label->text().isEmpty())
            continue;
        const int needed = label->heightForWidth(label->width());
        if (label->wordWrap() && label->height() < needed)
            hidden.append(QStringLiteral("\"%1\" is %2 px high, its lines need %3")
                              .arg(label->text().left(40))
                              .arg(label->height())
                              .arg(needed));
        if (!cardArea.contains(seenArea(label, card, overlay)))
            hidden.append(QStringLiteral("\"%1\" lies outside the card").arg(label->text().left(40)));
        const QAbstractScrollArea *scroller = scrollerOf(label, card);
        if (scroller && !textMayScroll && !areaIn(scroller->viewport(), overlay).contains(areaIn(label, overlay)))
            hidden.append(
                QStringLiteral("\"%1\" scrolls in a window that has room for it").arg(label->text().left(40)));
    }
    // A button in a scrolled list is reached by scrolling; any other one is in the card.
    for (const QWidget *widget : card->findChildren<QWidget *>()) {
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        const auto *designed = qobject_cast<const GeneratedButton *>(widget);
        if ((!button && !designed) || !widget->isVisibleTo(card))
            continue;
        const QString text = button ? button->text() : designed->label();
        if (!cardArea.contains(seenArea(widget, card, overlay)))
            hidden.append(QStringLiteral("the button \"%1\" is out of view").arg(text));
        if (widget->height() < widget->sizeHint().height())
            hidden.append(QStringLiteral("the button \"%1\" is %2 px high of its %3")
                              .arg(text)
                              .arg(widget->height())
                              .arg(widget->sizeHint().height()));
    }
    return hidden;
}

// A Remove button of the team's list in the top overlay, once the list shows its rows:
// they are laid out at later turns of the event loop than the one that loaded them.
QAbstractButton *shownRemoveButton(QWidget *window)
{
    ModalOverlay *top = openOverlay(window);
    TeamMemberList *list = top ? top->findChild<TeamMemberList *>() : nullptr;
    if (!list || list->isLoading())
        return nullptr;
    for (QFrame *row : list->findChildren<QFrame *>(QStringLiteral("teamMemberRow"))) {
        auto *button = row->findChild<QAbstractButton *>();
        if (row->isVisibleTo(list) && row->height() >= row->minimumSizeHint().height() && button
            && button->isVisibleTo(row) && button->isEnabled())
            return button;
    }
    return nullptr;
}

// Presses once the button's last press, which opened the overlay before, has ended.
void pressWhenReady(QWidget *button)
{
    QTRY_VERIFY(!isPressRunning(button));
    QTest::mouseClick(button, Qt::LeftButton);
}

// One overlay of the app, opened as a user opens it over the profile page.
struct Opening
{
    std::function<void(CompanyWorld &, UserProfile *)> open;
    // Wider at its least than a narrow window: the card scrolls sideways there.
    bool wide = false;
};

QCoro::Task<> askOver(QWidget *window, QString title, QString text)
{
    co_await showConfirmDialog(window, title, text, QStringLiteral("Delete"), QStringLiteral("Cancel"));
}

QMap<QString, Opening> openings()
{
    const auto content = [](std::function<QWidget *()> make, bool sheet) {
        return [make, sheet](CompanyWorld &w, UserProfile *) {
            launchDetached(showOver(w.window(), make(), sheet), QStringLiteral("fit overlay:"));
        };
    };
    QMap<QString, Opening> all;
    all.insert(QStringLiteral("cancel plan"), {[](CompanyWorld &, UserProfile *page) {
                   CompanyPlanCard *card = page->findChild<CompanyPlanCard *>();
                   QTRY_VERIFY(card && card->record() && card->record()->cancelEffectiveAt());
                   pressWhenReady(card->cancelPlanButton());
               }});
    all.insert(QStringLiteral("delete account"), {[](CompanyWorld &, UserProfile *page) {
                   pressWhenReady(page->findChild<AccountDeletionSection *>()->deleteTile());
               }});
    all.insert(QStringLiteral("revoke key"), {[](CompanyWorld &, UserProfile *page) {
                   page->model()->updatePage([page] { page->model()->showKeyManagement = true; });
                   QTRY_VERIFY(page->findChild<KeyManagementPanel *>());
                   pressWhenReady(page->findChild<KeyManagementPanel *>()->card()->revokeButton());
               }});
    all.insert(QStringLiteral("remove member"), {[](CompanyWorld &w, UserProfile *) {
                   launchDetached(showRevokeMemberDialog(w.window()), QStringLiteral("fit members:"));
                   QTRY_VERIFY(shownRemoveButton(w.window()));
                   QTest::mouseClick(shownRemoveButton(w.window()), Qt::LeftButton);
                   QTRY_VERIFY(CompanyWorld::messageDialog(w.window()));
               }});
    all.insert(QStringLiteral("manage members"), {[](CompanyWorld &w, UserProfile *) {
                   launchDetached(showRevokeMemberDialog(w.window()), QStringLiteral("fit members:"));
                   QTRY_VERIFY(shownRemoveButton(w.window()));
               }});
    all.insert(QStringLiteral("change plan"), {content([] { return new DialogNamedChangeplandialog; }, false), true});
    all.insert(QStringLiteral("fact sheet"),
               {content([] { return new FacteditsheetABottom(QStringLiteral("A fact"), savesNothing); }, true)});
    all.insert(QStringLiteral("project name sheet"),
               {content([] { return new ProjectnamesheetABottom(QStringLiteral("Project A"), savesNothing); }, true)});
    all.insert(QStringLiteral("new project sheet"), {content([] { return new NewProjectSheet(savesNothing); }, true)});
    const auto question = [](QString title, QString text) {
        return [title, text](CompanyWorld &w, UserProfile *) {
            launchDetached(askOver(w.window(), title, text), QStringLiteral("fit question:"));
        };
    };
    // As a project's row asks it, without a title.
    all.insert(QStringLiteral("untitled question"),
               {question(QString(), QStringLiteral("Delete all facts in this project?"))});
    all.insert(QStringLiteral("long-titled question"),
               {question(QStringLiteral("Remove every member of the company from its plan, end each of their seats "
                                        "and delete the projects they shared today?"),
                         QStringLiteral("This cannot be undone."))});
    return all;
}

// A window, and what may scroll in it.
struct WindowCase
{
    QSize size;
    Scrolling narrow;   // of a card wider at its least than the window (a wide one)
    Scrolling others;   // of every other card
    bool textMayScroll; // a text inside a card
};

const QList<WindowCase> &windowCases()
{
    static const QList<WindowCase> cases{
        {QSize(1280, 800), Scrolling::None, Scrolling::None, false},
        {QSize(700, 1000), Scrolling::Sideways, Scrolling::None, false},
        {QSize(340, 800), Scrolling::Sideways, Scrolling::None, false},
        {QSize(480, 360), Scrolling::Whole, Scrolling::None, true},
        {QSize(480, 250), Scrolling::Whole, Scrolling::Whole, true},
    };
    return cases;
}

// Counts the keys that reach the widgets of a page.
class KeysToPage : public QObject
{
public:
    explicit KeysToPage(QWidget *page) : m_page(page) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && watched->isWidgetType()
            && m_page->isAncestorOf(static_cast<QWidget *>(watched)))
            ++count;
        return false;
    }

private:
    QWidget *m_page;
};

void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// The company's fields with the cancellation date set, which the cancel question ends with.
QJsonObject withCancelDate()
{
    return {{QStringLiteral("cancel_effective_at"),
             QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("2027-02-03T12:00:00Z")}}}};
}

// Shows the main window, active, with the profile page loaded; null when it did not load.
UserProfile *showProfile(CompanyWorld &w)
{
    QMainWindow &window = w.shell.mainWindow();
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    w.router().goNamed(QStringLiteral("UserProfile"));
    auto *page = w.page<UserProfile>();
    if (!page || !QTest::qWaitFor([page] { return page->isPageLoadDone(); }, 10000))
        return nullptr;
    return page;
}

} // namespace

class TestDialogFit : public QObject
{
    Q_OBJECT
private slots:
    void everyTextAndButtonIsShown_data()
    {
        QTest::addColumn<QString>("overlay");
        for (const QString &name : openings().keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyTextAndButtonIsShown()
    {
        QFETCH(QString, overlay);
        const Opening opening = openings().value(overlay);
        CompanyWorld w(withCancelDate());
        QMainWindow &window = w.shell.mainWindow();
        // The profile page holds the window wider than the narrow cases; the dialogs are
        // tried in them all the same, as over a page that lets the window be that narrow
        // or on a screen narrower than the page.
        window.setMinimumSize(1, 1);
        UserProfile *page = showProfile(w);
        QVERIFY(page);

        for (const WindowCase &shape : windowCases()) {
            for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
                const QString where =
                    QStringLiteral("%1 at %2x%3: ").arg(language).arg(shape.size.width()).arg(shape.size.height());
                MyApp::instance()->appearance().setLocale(language);
                window.resize(shape.size);
                QTRY_COMPARE(window.size(), shape.size);
                opening.open(w, page);
                if (QTest::currentTestFailed())
                    return;
                ModalOverlay *shown = nullptr;
                QTRY_VERIFY2((shown = openOverlay(&window)), qPrintable(where + QStringLiteral("nothing opened")));
                settleLayouts();
                const Scrolling scrolling = opening.wide ? shape.narrow : shape.others;
                const QStringList hidden = hiddenParts(shown, scrolling, shape.textMayScroll);
                QVERIFY2(hidden.isEmpty(), qPrintable(where + hidden.join(QStringLiteral("; "))));
                if (!screenShotFolder().isEmpty())
                    saveScreenShot(&window,
                                   QStringLiteral("fit-%1-%2x%3")
                                       .arg(overlay)
                                       .replace(QLatin1Char(' '), QLatin1Char('-'))
                                       .arg(shape.size.width())
                                       .arg(shape.size.height()),
                                   language, false);
                while (ModalOverlay *top = openOverlay(&window)) {
                    top->done(top->dismissResult());
                    QTRY_VERIFY(openOverlay(&window) != top);
                }
            }
        }
    }

    void theKeyboardStaysInTheCard_data() { everyTextAndButtonIsShown_data(); }

    // Tab and Shift+Tab go round the controls of the top card and reach each of its
    // buttons; no key reaches the page; Esc closes each layer, and the focus goes back
    // to the layer below or to the page.
    void theKeyboardStaysInTheCard()
    {
        QFETCH(QString, overlay);
        const Opening opening = openings().value(overlay);
        CompanyWorld w(withCancelDate());
        QMainWindow &window = w.shell.mainWindow();
        window.resize(1280, 800);
        UserProfile *page = showProfile(w);
        QVERIFY(page);
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            MyApp::instance()->appearance().setLocale(language);
            opening.open(w, page);
            if (QTest::currentTestFailed())
                return;
            ModalOverlay *top = nullptr;
            QTRY_VERIFY((top = openOverlay(&window)));
            settleLayouts();
            KeysToPage keysToPage(page);
            const auto inTop = [&] {
                QWidget *focused = QApplication::focusWidget();
                return focused && (focused == top || top->isAncestorOf(focused));
            };
            QVERIFY2(inTop(), qPrintable(language + QStringLiteral(": the focus is not in the card")));
            for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
                QWidget *start = QApplication::focusWidget();
                QSet<QWidget *> visited{start};
                int presses = 0;
                do {
                    press(&window, Qt::Key_Tab, modifiers);
                    QVERIFY2(inTop(),
                             qPrintable(QStringLiteral("%1: Tab %2 left the card").arg(language).arg(presses)));
                    visited.insert(QApplication::focusWidget());
                } while (++presses < 80 && QApplication::focusWidget() != start);
                QVERIFY2(QApplication::focusWidget() == start,
                         qPrintable(language + QStringLiteral(": Tab does not come round")));
                for (QWidget *widget : top->findChildren<QWidget *>()) {
                    const bool button = qobject_cast<QAbstractButton *>(widget)
                        || qobject_cast<GeneratedButton *>(widget);
                    if (button && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
                        QVERIFY2(visited.contains(widget),
                                 qPrintable(language + QStringLiteral(": Tab passes a button by")));
                }
            }
            press(&window, Qt::Key_Z);
            press(&window, Qt::Key_Down);
            QCOMPARE(keysToPage.count, 0);
            while (top) {
                press(&window, Qt::Key_Escape);
                QTRY_VERIFY(openOverlay(&window) != top);
                top = openOverlay(&window);
                QWidget *focused = QApplication::focusWidget();
                if (top)
                    QVERIFY2(inTop(), qPrintable(language + QStringLiteral(": the focus left the layer below")));
                else
                    QVERIFY2(focused && page->isAncestorOf(focused),
                             qPrintable(language + QStringLiteral(": the focus is not back on the page")));
            }
        }
    }
};

QTEST_MAIN(TestDialogFit)
#include "tst_dialog_fit.moc"
