// Every page shows all it holds in every window: each control and each text can be
// brought wholly into view by the page's own scrolling, with a bar the user can see, and
// none lies over another; Tab brings the control it reaches into view. In English and
// Arabic, in a tall window, a narrow one, the least one the program allows, and one
// smaller still.

#include "auth/auth_util.h"
#include "await_outcome.h"
#include "company_world.h"
#include "components/generated_button.h"
#include "my_app.h"
#include "pages/corporate_onboarding/corporate_onboarding_model.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "pages/user_profile/user_profile_widget.h"
#include "platform_services.h"
#include "screen_shots.h"
#include "tessel/tessel_util.h"
#include "tessel/ts_appearance.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

QString nameOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
        return QLatin1Char('"') + label->text().left(30) + QLatin1Char('"');
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        return QStringLiteral("the button \"%1\"").arg(button->text().left(30));
    if (const auto *designed = qobject_cast<const GeneratedButton *>(widget))
        return QStringLiteral("the button \"%1\"").arg(designed->label().left(30));
    if (!widget->accessibleName().isEmpty())
        return QStringLiteral("the %1 \"%2\"").arg(widget->metaObject()->className(), widget->accessibleName());
    return QStringLiteral("a %1 %2").arg(widget->metaObject()->className(), widget->objectName());
}

// What a user reads or uses: a text, a button, or anything else that takes the focus.
// A scroll area that moves what it holds is a frame, not a control.
bool isControl(const QWidget *widget)
{
    if (qobject_cast<const QScrollBar *>(widget) || qobject_cast<const QScrollArea *>(widget))
        return false;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const GeneratedButton *>(widget)
        || (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QList<QWidget *> controlsOf(QWidget *page)
{
    QList<QWidget *> found;
    for (QWidget *widget : page->findChildren<QWidget *>())
        if (widget->isVisible() && isControl(widget))
            found.append(widget);
    return found;
}

// The least size a layout gives the widget: the least it was set to, else its hint.
QSize leastSize(const QWidget *widget)
{
    const QSize set = widget->minimumSize();
    const QSize hint = widget->minimumSizeHint();
    return {set.width() > 0 ? set.width() : hint.width(), set.height() > 0 ? set.height() : hint.height()};
}

QRect rectIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The part of the widget that its ancestors up to the window leave in sight, in the
// window's coordinates.
QRect shownPart(const QWidget *widget)
{
    const QWidget *window = widget->window();
    QRect shown = rectIn(widget, window);
    for (const QWidget *holder = widget->parentWidget(); holder; holder = holder->parentWidget())
        shown &= holder == window ? window->rect() : rectIn(holder, window);
    return shown;
}

// Whether the part of the widget (in its own coordinates) is wholly in sight.
bool partInSight(const QWidget *widget, const QRect &part)
{
    const QRect inWindow = part.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
    return shownPart(widget).contains(inWindow);
}

bool wholeInSight(const QWidget *widget)
{
    return partInSight(widget, widget->rect());
}

// The scroll areas that move the widget, innermost first.
QList<QScrollArea *> scrollersOf(const QWidget *widget)
{
    QList<QScrollArea *> found;
    for (QWidget *holder = widget->parentWidget(); holder; holder = holder->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(holder);
            area && area->widget() && area->widget()->isAncestorOf(widget))
            found.append(area);
    return found;
}

void scrollAllToStart(QWidget *page)
{
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    }
}

// How a window shows a page: in one it allows, every control that fits in its view comes
// wholly into view, and the bars that bring it there are in sight; in a window smaller
// than it allows, every part of a control can be brought into view, by bars that may
// themselves have to be scrolled into sight.
enum class Window { Allowed, Forced };

// Moves one bar of the area so that the part of the widget lies in the view, found by
// trying the bar rather than by reading the toolkit's sense of direction. Gives what
// stops it, or nothing.
QString scrollPartIntoView(QScrollArea *area, const QWidget *widget, const QRect &part, Qt::Orientation orientation,
                           Window window)
{
    QScrollBar *bar = orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    const auto start = [&] {
        const QPoint at = widget->mapTo(area->viewport(), part.topLeft());
        return orientation == Qt::Horizontal ? at.x() : at.y();
    };
    const int length = orientation == Qt::Horizontal ? part.width() : part.height();
    const int room = orientation == Qt::Horizontal ? area->viewport()->width() : area->viewport()->height();
    const int from = start();
    if (from >= 0 && from + length <= room)
        return {};
    const QString where = orientation == Qt::Horizontal ? QStringLiteral("sideways") : QStringLiteral("up and down");
    if (length > room)
        return QStringLiteral("%1 is %2 px %3, its view %4").arg(nameOf(widget)).arg(length).arg(where).arg(room);
    if (bar->maximum() == bar->minimum())
        return QStringLiteral("%1 lies %2 outside a view that does not scroll that way").arg(nameOf(widget), where);
    const int was = bar->value();
    const int probe = was < bar->maximum() ? was + 1 : was - 1;
    bar->setValue(probe);
    const int step = (start() - from) / (probe - was); // how far the widget moves per unit of the bar
    const int shift = from < 0 ? -from : room - (from + length);
    bar->setValue(step == 0 ? was : was + shift / step);
    if (step == 0 || start() < 0 || start() + length > room)
        return QStringLiteral("the bar %1 cannot bring %2 into view").arg(where, nameOf(widget));
    const bool barShown = bar->isVisible() && (window == Window::Forced || wholeInSight(bar));
    if (!barShown)
        return QStringLiteral("%1 scrolls %2 with no bar in sight").arg(nameOf(widget), where);
    return {};
}

// The parts of the widget that must each be brought wholly into view: the widget itself,
// or in a forced window, where it is larger than a view it lies in, its corners as large
// as the smallest of those views.
QList<QRect> partsOf(const QWidget *widget, Window window)
{
    QSize room = widget->window()->size();
    for (const QScrollArea *area : scrollersOf(widget))
        room = room.boundedTo(area->viewport()->size());
    if (window == Window::Allowed || (widget->width() <= room.width() && widget->height() <= room.height()))
        return {widget->rect()};
    const QSize corner = widget->size().boundedTo(room);
    const QRect whole = widget->rect();
    return {QRect(whole.topLeft(), corner), QRect(QPoint(whole.right() - corner.width() + 1, whole.top()), corner),
            QRect(QPoint(whole.left(), whole.bottom() - corner.height() + 1), corner),
            QRect(whole.bottomRight() - QPoint(corner.width() - 1, corner.height() - 1), corner)};
}

// What stops the widget from being brought into view, or nothing.
QString bringIntoView(QWidget *widget, Window window)
{
    for (const QRect &part : partsOf(widget, window)) {
        for (QScrollArea *area : scrollersOf(widget)) {
            for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
                if (const QString fault = scrollPartIntoView(area, widget, part, orientation, window); !fault.isEmpty())
                    return fault;
        }
        if (!partInSight(widget, part)) {
            const QRect shown = shownPart(widget);
            return QStringLiteral("%1 shows %2x%3 of its %4x%5")
                .arg(nameOf(widget))
                .arg(shown.width())
                .arg(shown.height())
                .arg(widget->width())
                .arg(widget->height());
        }
    }
    return {};
}

// Where the widget lies in the ancestor, cut by the parents between.
QRect clippedIn(const QWidget *widget, const QWidget *ancestor)
{
    QRect area = rectIn(widget, ancestor);
    for (const QWidget *holder = widget->parentWidget(); holder && holder != ancestor; holder = holder->parentWidget())
        area &= rectIn(holder, ancestor);
    return area;
}

const QWidget *commonAncestor(const QWidget *a, const QWidget *b)
{
    for (const QWidget *holder = a->parentWidget(); holder; holder = holder->parentWidget())
        if (holder->isAncestorOf(b))
            return holder;
    return nullptr;
}

// What of the page cannot be read or reached; empty when all of it can.
QStringList unreachableParts(QWidget *page, Window window)
{
    QStringList faults;
    const QList<QWidget *> controls = controlsOf(page);
    for (QWidget *control : controls) {
        const QSize least = leastSize(control);
        const auto *label = qobject_cast<const QLabel *>(control);
        const int neededHeight = label && label->wordWrap() ? label->heightForWidth(label->width()) : least.height();
        if (control->width() < least.width() || control->height() < neededHeight)
            faults.append(QStringLiteral("%1 is %2x%3, at least %4x%5")
                              .arg(nameOf(control))
                              .arg(control->width())
                              .arg(control->height())
                              .arg(least.width())
                              .arg(neededHeight));
        if (const QString fault = bringIntoView(control, window); !fault.isEmpty())
            faults.append(fault);
    }
    scrollAllToStart(page);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls.at(i);
            const QWidget *b = controls.at(j);
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QWidget *common = commonAncestor(a, b);
            if (clippedIn(a, common).intersects(clippedIn(b, common)))
                faults.append(QStringLiteral("%1 lies over %2").arg(nameOf(a), nameOf(b)));
        }
    }
    return faults;
}

// Tab goes through the page's controls; each one it reaches is brought wholly into view.
QStringList tabLeavesOutOfView(QWidget *page)
{
    QStringList faults;
    scrollAllToStart(page);
    QWidget *window = page->window();
    page->setFocus(Qt::OtherFocusReason);
    QSet<QWidget *> seen;
    for (int press = 0; press < 200; ++press) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        if (!focused || seen.contains(focused))
            break;
        seen.insert(focused);
        if (!page->isAncestorOf(focused))
            continue;
        const QList<QScrollArea *> scrollers = scrollersOf(focused);
        const bool fits = std::all_of(scrollers.cbegin(), scrollers.cend(), [focused](const QScrollArea *area) {
            return focused->width() <= area->viewport()->width() && focused->height() <= area->viewport()->height();
        });
        if (fits && !wholeInSight(focused))
            faults.append(QStringLiteral("Tab reaches %1 out of view").arg(nameOf(focused)));
    }
    return faults;
}

using Opener = std::function<QWidget *(CompanyWorld &)>;

QWidget *openProfile(CompanyWorld &w)
{
    w.router().goNamed(QStringLiteral("UserProfile"));
    auto *page = w.page<UserProfile>();
    return page && QTest::qWaitFor([page] { return page->isPageLoadDone(); }, 10000) ? page : nullptr;
}

QWidget *openRoute(CompanyWorld &w, const QString &route)
{
    w.router().goNamed(route);
    [[maybe_unused]] const bool routed = QTest::qWaitFor([&w, route] { return w.router().currentRouteName() == route; },
                                                         5000);
    return w.router().currentRouteName() == route ? w.router().currentPage() : nullptr;
}

// Signs the admin out and a member of the company in.
void signInMember(CompanyWorld &w)
{
    PlatformServices::identity().signOut();
    QTRY_VERIFY_WITH_TIMEOUT(currentUserUid().isEmpty(), 5000);
    awaitTask(PlatformServices::identity().signInWithEmailAndPassword(QStringLiteral("ann@acme.test"),
                                                                      QStringLiteral("pw-Acme-1")));
    QTRY_VERIFY_WITH_TIMEOUT(currentUserRecord() && currentUserRecord()->accountType() == QStringLiteral("corp_member"),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(w.gateHasRouted(), 10000);
}

QWidget *openWizardStep(CompanyWorld &w, int step)
{
    w.router().goNamed(QStringLiteral("CorporateOnboarding"), {},
                       QueryParameters{{QStringLiteral("selectedPlan"), QStringLiteral("Team")},
                                       {QStringLiteral("planKey"), QStringLiteral("team_one")}});
    [[maybe_unused]] const bool opened = QTest::qWaitFor([&w] { return w.page<CorporateOnboarding>() != nullptr; },
                                                         5000);
    auto *wizard = w.page<CorporateOnboarding>();
    if (!wizard)
        return nullptr;
    safeSetState(QPointer<CorporateOnboarding>(wizard), [wizard, step] { wizard->model()->currentStep = step; });
    return wizard;
}

QMap<QString, Opener> pages()
{
    QMap<QString, Opener> all;
    all.insert(QStringLiteral("profile, admin"), openProfile);
    all.insert(QStringLiteral("profile, member"), [](CompanyWorld &w) -> QWidget * {
        signInMember(w);
        return openProfile(w);
    });
    const auto route = [](const char *name) {
        return [name](CompanyWorld &w) { return openRoute(w, QString::fromLatin1(name)); };
    };
    all.insert(QStringLiteral("purchase"), route("PaymentPage"));
    all.insert(QStringLiteral("chat history"), route("ChatHistory"));
    all.insert(QStringLiteral("workspace"), route("MultiPromptWorkspace"));
    for (int step = 1; step <= 5; ++step)
        all.insert(QStringLiteral("wizard step %1").arg(step),
                   [step](CompanyWorld &w) { return openWizardStep(w, step); });
    const auto signedOut = [](const char *name) {
        return [name](CompanyWorld &w) {
            PlatformServices::identity().signOut();
            [&] { QTRY_VERIFY_WITH_TIMEOUT(currentUserUid().isEmpty(), 5000); }();
            return openRoute(w, QString::fromLatin1(name));
        };
    };
    all.insert(QStringLiteral("create account"), signedOut("auth_3_Create"));
    all.insert(QStringLiteral("log in"), signedOut("auth_3_Login"));
    all.insert(QStringLiteral("forgot password"), signedOut("auth_3_ForgotPassword"));
    all.insert(QStringLiteral("verify e-mail"), route("auth_3_verifyemail"));
    return all;
}

} // namespace

class TestPageReach : public QObject
{
    Q_OBJECT
private slots:
    void everyPartCanBeReached_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &name : pages().keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyPartCanBeReached()
    {
        QFETCH(QString, page);
        CompanyWorld w;
        QMainWindow &window = w.shell.mainWindow();
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *shown = pages().value(page)(w);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(shown, "the page did not open");
        const QPointer<QWidget> guard(shown);
        QStringList faults;
        // The last size is smaller than any page allows, as a window manager that does not
        // keep a window's least size, or a small screen, makes it.
        const QSize forced(480, 300);
        for (const QSize asked : {QSize(700, 1000), QSize(480, 800), QSize(1, 1), forced}) {
            if (asked == forced)
                window.setMinimumSize(1, 1);
            for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
                MyApp::instance()->appearance().setLocale(language);
                settleLayouts();
                window.resize(asked);
                settleLayouts();
                QVERIFY(guard);
                const QString where =
                    QStringLiteral("%1 at %2x%3: ").arg(language).arg(window.width()).arg(window.height());
                if (!screenShotFolder().isEmpty())
                    saveScreenShot(&window,
                                   QStringLiteral("reach-%1-%2x%3")
                                       .arg(page)
                                       .replace(QLatin1String(", "), QLatin1String("-"))
                                       .replace(QLatin1Char(' '), QLatin1Char('-'))
                                       .arg(window.width())
                                       .arg(window.height()),
                                   language, false);
                const Window kind = asked == forced ? Window::Forced : Window::Allowed;
                for (const QString &fault : unreachableParts(shown, kind) + tabLeavesOutOfView(shown))
                    faults.append(where + fault);
            }
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPageReach)
#include "tst_page_reach.moc"
