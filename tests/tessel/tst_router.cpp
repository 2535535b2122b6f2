/*
 * Drives the router with auth events, pushes, pops and transitions, and checks the pages,
 * locations and screen pixels that result. The auth state goes in through one notifier shared by
 * the whole process, while the router is built anew for each test. The router leaves its loading
 * page only after both an auth event and the end of the splash, so tests that need real pages call
 * startSignedOut() first. A refresh after an auth event runs in the event loop, so settle() stands
 * between an update and a look at the page. The tests of fades and of input swap the router for
 * one over three small pages whose colours and focus are easy to tell apart.
 */
#include "app_timings.h"
#include "auth/auth_user_streams.h"
#include "await_outcome.h"
#include "orvane_auth_flow/auth_3_create/auth_3_create_widget.h"
#include "pages/auth_gate/auth_gate_widget.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "route_table.h"
#include "shell_fixture.h"
#include "stub_cloud_services.h"
#include "tessel/nav/loading_page.h"
#include "tessel/nav/nav.h"
#include "tessel/nav/serialization_util.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_back_button.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A state with no uid; after it the notifier must report loggedIn() as false.
AuthUserState signedOut()
{
    return {};
}

// Two calls with the same uid make equal states, which the tests of repeated events count on.
AuthUserState signedInAs(const QString &uid)
{
    return {uid, true};
}

// Makes the extra map for push() and pushNamed(). The flag is kept apart from the duration, so 0
// ms is a transition that was asked for and not the lack of one.
QVariantMap withTransition(int durationMs)
{
    TransitionInfo info;
    info.hasTransition = true;
    info.durationMs = durationMs;
    return {{TransitionInfo::transitionInfoKey(), QVariant::fromValue(info)}};
}

// "/below" is a page filled by a text field, so that a click anywhere on it lands in the
// field; "/leaving" is filled by a red panel with a back arrow in its top left corner that
// pops the page and counts its presses.
QList<TsRoute> arrowOverFieldRoutes(int *arrowPresses)
{
    const auto below = [](const TsParameters &) -> TsPageContent {
        return {"below", [] {
                    auto *page = new QWidget;
                    auto *layout = new QVBoxLayout(page);
                    layout->setContentsMargins(0, 0, 0, 0);
                    layout->addWidget(new QPlainTextEdit);
                    return page;
                }};
    };
    // The counter is captured by address, so it must outlive the router and the pages built from
    // this route.
    const auto leaving = [arrowPresses](const TsParameters &) -> TsPageContent {
        return {"leaving", [arrowPresses] {
                    // Like a screen's frame, the panel paints all of its ground itself.
                    auto *page = new QWidget;
                    auto *panel = new QWidget(page);
                    // A child widget does not fill its background by default. Without this the red
                    // would not be painted, and the colour tests could not tell this page from the
                    // one below.
                    panel->setAutoFillBackground(true);
                    QPalette palette = panel->palette();
                    palette.setColor(QPalette::Window, QColor(200, 40, 40));
                    panel->setPalette(palette);
                    auto *layout = new QVBoxLayout(page);
                    layout->setContentsMargins(0, 0, 0, 0);
                    layout->addWidget(panel);
                    const TsBackButton::Look look = [](const TesselTheme &theme) {
                        TesselIconButton::Configuration arrow;
                        arrow.icon = TsIcon{TsGlyph::ArrowBack, 24, theme.primaryText()};
                        return arrow;
                    };
                    // The press handler can run after the page is gone; the guarded pointer is
                    // then null and the pop is left out.
                    const QPointer<QWidget> self(page);
                    auto *arrow = new TsBackButton(
                        look,
                        [self, arrowPresses]() -> QCoro::Task<void> {
                            // Counted before the check and the pop, so a press that reaches the
                            // arrow of a page already gone still shows in the count.
                            ++*arrowPresses;
                            if (self)
                                safePop(self);
                            // Makes the lambda a coroutine, which is how it comes to return a task
                            // although it awaits nothing.
                            co_return;
                        },
                        panel);
                    // Set by hand, as the panel has no layout. In the corner it stays clear of the
                    // view's centre, (199, 149) in a view of 400 by 300, where the tests read the
                    // colour.
                    arrow->move(10, 10);
                    return page;
                }};
    };
    return {
        {QStringLiteral("root"), QStringLiteral("/"), false, [](const TsParameters &) { return pageOf<QWidget>(); }},
        {QStringLiteral("below"), QStringLiteral("/below"), false, below},
        {QStringLiteral("leaving"), QStringLiteral("/leaving"), false, leaving}};
}

} // namespace

// Qt Test runs init() and cleanup() around each row of a data function too, so no row sees the
// router of the row before it.
class TestRouter : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_shell = std::make_unique<ShellFixture>();
        // Set before the router is made, so that the notifier has its source of the current uid
        // from the router's start.
        notifier().setUidSource(&AuthUserStreams::sourceUid);
        m_router = createRouter(notifier());
        // A fixed size to begin with; tests that read pixels or send input also show the view
        // themselves.
        m_router->view()->resize(400, 300);
    }
    void cleanup()
    {
        // The reverse of the order in init(): the router goes while the fixture it was built on
        // still stands.
        m_router.reset();
        m_shell.reset();
    }

    // Neither condition may be enough by itself, so each of the two takes its turn at coming
    // first.
    void spinnerUntilFirstEventAndSplashEnd_data()
    {
        QTest::addColumn<bool>("eventFirst");
        QTest::newRow("event, then splash end") << true;
        QTest::newRow("splash end, then event") << false;
    }
    void spinnerUntilFirstEventAndSplashEnd()
    {
        QFETCH(bool, eventFirst);
        QCOMPARE(m_router->currentPage()->objectName(), QStringLiteral("tsLoadingPage"));
        auto *spinner = m_router->currentPage()->findChild<TsLoadingSpinner *>();
        QVERIFY(spinner);
        QCOMPARE(spinner->size(), QSize(50, 50));
        // fromRgba() reads alpha, red, green, blue: 0xFF1FA31C is an opaque green of 31, 163, 28.
        // Plain QColor(uint) would ignore the alpha byte.
        QCOMPARE(spinner->color(), QColor::fromRgba(0xFF1FA31C));

        if (eventFirst)
            notifier().update(signedOut());
        else
            notifier().stopShowingSplashImage();
        // Gives a refresh the chance to run. Without it the loading page would still be there even
        // if the router had wrongly moved on after one condition.
        settle();
        QCOMPARE(m_router->currentPage()->objectName(), QStringLiteral("tsLoadingPage"));

        if (eventFirst)
            notifier().stopShowingSplashImage();
        else
            notifier().update(signedOut());
        settle();
        QVERIFY(qobject_cast<Auth3Create *>(m_router->currentPage()));
        QCOMPARE(m_router->location(), QStringLiteral("/"));
    }

    // A sign-in without prepareAuthEvent while "/" shows switches it to the auth gate;
    // a sign-out switches it back. Pages above "/" keep their state.
    void rootFollowsSignInAndSignOut()
    {
        startSignedOut();
        QVERIFY(qobject_cast<Auth3Create *>(m_router->currentPage()));
        notifier().update(signedInAs(QStringLiteral("alice")));
        settle();
        QVERIFY(qobject_cast<AuthGate *>(m_router->currentPage()));

        m_router->pushNamed(QStringLiteral("UserProfile"));
        // Turns null if the sign-out destroys the page, so the comparison below holds only for the
        // same living widget.
        QPointer<QWidget> profile = m_router->currentPage();
        notifier().update(signedOut());
        settle();
        QCOMPARE(m_router->currentPage(), profile.data());
        // Uncovers "/", which must have followed the sign-out although another page lay over it.
        m_router->pop();
        QVERIFY(qobject_cast<Auth3Create *>(m_router->currentPage()));
    }

    // A token refresh or any other repeat of the same uid must leave the page as it is, down to
    // the same widget.
    void sameUserTwiceRebuildsNothing()
    {
        startSignedOut();
        notifier().update(signedInAs(QStringLiteral("alice")));
        settle();
        QPointer<QWidget> gate = m_router->currentPage();
        // The spies start after the first sign-in, so its own notification and refresh are not
        // counted.
        QSignalSpy notified(&notifier(), &AppStateNotifier::changed);
        QSignalSpy refreshed(m_router.get(), &TsRouter::refreshed);
        notifier().update(signedInAs(QStringLiteral("alice")));
        // refreshed() would come from the event loop, so a count of 0 means something only after
        // the loop has run.
        settle();
        QCOMPARE(notified.count(), 0);
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(m_router->currentPage(), gate.data());
    }

    // Only a repeat of the same uid is silent. In "-", "a", "a", "b" the third event is dropped
    // and the other three notify, while two user-less events in a row notify twice.
    void updateNotifiesOnChangesOnly_data()
    {
        QTest::addColumn<QStringList>("events"); // "-" is a user-less event
        QTest::addColumn<QList<bool>>("notifies");
        QTest::newRow("first event") << QStringList{"-"} << QList<bool>{true};
        QTest::newRow("sign-in, refresh, other user")
            << QStringList{"-", "a", "a", "b"} << QList<bool>{true, true, false, true};
        QTest::newRow("sign-out") << QStringList{"a", "-"} << QList<bool>{true, true};
        QTest::newRow("user-less twice") << QStringList{"-", "-"} << QList<bool>{true, true};
    }
    void updateNotifiesOnChangesOnly()
    {
        QFETCH(QStringList, events);
        QFETCH(QList<bool>, notifies);
        QSignalSpy notified(&notifier(), &AppStateNotifier::changed);
        for (qsizetype i = 0; i < events.size(); ++i) {
            // Counts each event by itself; otherwise the second row would have to expect running
            // totals of 1, 2, 2, 3.
            notified.clear();
            notifier().update(events[i] == "-" ? signedOut() : signedInAs(events[i]));
            // Checked without settle(): changed() is emitted inside update(), and only the
            // router's answer to it comes later.
            QCOMPARE(notified.count(), notifies[i] ? 1 : 0);
            QCOMPARE(notifier().loggedIn(), events[i] != "-");
        }
    }

    // Inside the block alice's event is swallowed and the count stays 0, then bob's is let through
    // and makes it 1. The sign-out after the block makes it 2, so the end of the block must not
    // arm the notifier again once its event has been used.
    void prepareAuthEventSwallowsExactlyOneEvent()
    {
        notifier().update(signedOut());
        QSignalSpy notified(&notifier(), &AppStateNotifier::changed);
        {
            // Kept in a named variable so that it lasts to the end of the block. As a temporary it
            // would end with this statement, before the event it waits for.
            const PreparedAuthEvent prepared = m_router->prepareAuthEvent();
            QVERIFY(!notifier().notifyNextAuthChange());
            notifier().update(signedInAs(QStringLiteral("alice")));
            QCOMPARE(notified.count(), 0);
            QVERIFY(notifier().notifyNextAuthChange());
            notifier().update(signedInAs(QStringLiteral("bob")));
            QCOMPARE(notified.count(), 1);
        }
        notifier().update(signedOut());
        QCOMPARE(notified.count(), 2);
    }

    // A sign-in that fails causes no event; once the screen's action is over, the next
    // real event must refresh the router again.
    void failedSignInDoesNotSwallowTheNextEvent()
    {
        ScriptedIdentityClient &identity = registerStubCloudServices();
        startSignedOut();
        QSignalSpy notified(&notifier(), &AppStateNotifier::changed);
        {
            const PreparedAuthEvent prepared = m_router->prepareAuthEvent();
            // the sign-in fails: the identity service still has nobody
        }
        // When the block ends, the identity service and the notifier agree that nobody is signed
        // in. No event is due, so the wait for one must be called off.
        QVERIFY(notifier().notifyNextAuthChange());
        // Set before the event, so that the service and the event name the same user.
        identity.setCurrentUser(signedInUser(QStringLiteral("alice")).user());
        notifier().update(signedInAs(QStringLiteral("alice")));
        QCOMPARE(notified.count(), 1);
        settle();
        QVERIFY(qobject_cast<AuthGate *>(m_router->currentPage()));
    }

    // A sign-out whose event is still on its way when the action ends: that event is
    // the one ignored, and only that one.
    void eventOnItsWayIsStillTheOneIgnored()
    {
        ScriptedIdentityClient &identity = registerStubCloudServices();
        // Brings the service and the notifier to the same user first, so that the sign-out below
        // is the only difference between them.
        identity.setCurrentUser(signedInUser(QStringLiteral("alice")).user());
        notifier().update(signedInAs(QStringLiteral("alice")));
        QSignalSpy notified(&notifier(), &AppStateNotifier::changed);
        {
            const PreparedAuthEvent prepared = m_router->prepareAuthEvent();
            identity.signOut();
        }
        // Here the two disagree when the block ends: the service has nobody, the notifier still
        // has alice. The event that will settle this is still due, so the notifier must go on
        // ignoring the next one.
        QVERIFY(!notifier().notifyNextAuthChange());
        notifier().update(signedOut());
        QCOMPARE(notified.count(), 0);
        // The ignored event has used up the preparation, so the one after it counts again.
        notifier().update(signedInAs(QStringLiteral("bob")));
        QCOMPARE(notified.count(), 1);
    }

    // With a page beneath, safePop() takes off one page; with a single page left, it goes to "/"
    // instead, so that a back arrow leads somewhere even on a page opened by a go.
    void safePopPopsOrGoesToRoot()
    {
        startSignedOut();
        // A go replaces the whole stack, so "/" does not lie under the login page. That is what
        // makes the second safePop() below meet a lone page.
        m_router->goNamed(QStringLiteral("auth_3_Login"));
        m_router->pushNamed(QStringLiteral("auth_3_ForgotPassword"));
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments; lists of one item need none.
        QCOMPARE(m_router->locations(), (QStringList{"/auth3Login", "/auth3ForgotPassword"}));
        safePop(m_router->currentPage());
        QCOMPARE(m_router->locations(), QStringList{"/auth3Login"});
        safePop(m_router->currentPage());
        QCOMPARE(m_router->locations(), QStringList{"/"});
        QVERIFY(qobject_cast<Auth3Create *>(m_router->currentPage()));
    }

    // The last argument tells whether the caller is still mounted. With false, neither call may
    // touch the stack; with true, both act like the plain push and go.
    void authNavigationOnlyWhileMounted()
    {
        startSignedOut();
        QWidget *page = m_router->currentPage();
        goNamedAuth(page, QStringLiteral("auth_3_verifyemail"), false);
        QCoro::Task<QVariant> nothing = pushNamedAuth(page, QStringLiteral("MultiPromptWorkspace"), false);
        QCOMPARE(m_router->locations(), QStringList{"/"});
        QCOMPARE(m_router->currentPage(), page);
        // The refused push still returns a task, already finished and without a value, so a caller
        // that awaits it does not hang.
        QVERIFY(nothing.isReady());
        QVERIFY(!awaitTask(std::move(nothing)).isValid());

        m_router->pushNamed(QStringLiteral("auth_3_Login"));
        QCoro::Task<QVariant> workspace = pushNamedAuth(m_router->currentPage(), QStringLiteral("MultiPromptWorkspace"),
                                                        true);
        QCOMPARE(m_router->locations(), (QStringList{"/", "/auth3Login", "/multiPromptWorkspace"}));
        // Three pages become one: the go drops "/", the login page and the workspace together, and
        // with them the wait for the workspace's result.
        goNamedAuth(m_router->currentPage(), QStringLiteral("auth_3_verifyemail"), true);
        QCOMPARE(m_router->locations(), QStringList{"/auth3Verifyemail"});
        QTRY_VERIFY(workspace.isReady()); // a go ends the pushes it replaced
        QVERIFY(!awaitTask(std::move(workspace)).isValid());
        QCOMPARE(m_router->currentPage()->objectName(), QStringLiteral("Auth3Verifyemail"));
    }

    // The task of a push stays open as long as its page does, and ends with the value given to
    // pop(). The observers hear of both steps.
    void pushCompletesWithThePopResult()
    {
        startSignedOut();
        QSignalSpy pushed(&routeObserver(), &TsRouteObserver::didPush);
        QSignalSpy popped(&routeObserver(), &TsRouteObserver::didPop);
        QWidget *root = m_router->currentPage();
        QCoro::Task<QVariant> done = m_router->pushNamed(QStringLiteral("PaymentPage"));
        // The page is current as soon as pushNamed() returns; the task stands for its end, not for
        // its opening.
        QWidget *payment = m_router->currentPage();
        QCOMPARE(pushed.count(), 1);
        // The signal carries the new page first and the page it covers second. In didPop() below,
        // the second is likewise the page that comes back.
        QCOMPARE(pushed.at(0).at(0).value<QWidget *>(), payment);
        QCOMPARE(pushed.at(0).at(1).value<QWidget *>(), root);
        QVERIFY(!done.isReady());
        m_router->pop(QStringLiteral("paid"));
        QCOMPARE(awaitTask(std::move(done)), QVariant(QStringLiteral("paid")));
        QCOMPARE(popped.count(), 1);
        QCOMPARE(popped.at(0).at(1).value<QWidget *>(), root);
        m_router->pop(); // the only page stays
        QCOMPARE(m_router->locations(), QStringList{"/"});
    }

    // A pusher awaiting in a coroutine is never left waiting: the router's end ends the
    // wait with no value.
    void pushEndsWhenTheRouterGoes()
    {
        startSignedOut();
        bool ended = false;
        // Starts with a valid value, so the invalid one expected at the end can only have been
        // written by the coroutine.
        QVariant result = QStringLiteral("unset");
        // Takes pointers as parameters and captures nothing: parameters are copied into the
        // coroutine's frame, while captures would live in the lambda object and be lost if that
        // went first.
        auto pusher = [](TsRouter *router, bool *ended, QVariant *result) -> QCoro::Task<> {
            *result = co_await router->pushNamed(QStringLiteral("PaymentPage"));
            *ended = true;
        };
        // The coroutine runs at once up to its first wait, so the page is already pushed when the
        // router is destroyed below.
        QCoro::Task<> waiting = pusher(m_router.get(), &ended, &result);
        QVERIFY(!ended);
        m_router.reset();
        // The waiting coroutine may be resumed from the event loop, which this macro keeps running
        // until the flag is set.
        QTRY_VERIFY(ended);
        QVERIFY(!result.isValid());
        awaitTask(std::move(waiting));
    }

    // With animations on: a 0 ms transition shows the page at once. Popping it makes the
    // page below current and hides the page at once; on the screen the page fades out
    // over the page below for the reverse time.
    void zeroTransitionShowsAtOnceAndLeavesSlowly()
    {
        appTimings().animationsEnabled = true;
        // Long enough for the polling below to catch the screen midway through the fade.
        appTimings().pageTransitionMs = 1000;
        showArrowOverField();
        const QPoint at = m_router->view()->rect().center();
        m_router->push(QStringLiteral("/below"));
        QWidget *below = m_router->currentPage();
        // Both reference colours are read while nothing fades; the fade is later told by a colour
        // that equals neither.
        const QColor belowLook = shownColour(at, true);
        m_router->push(QStringLiteral("/leaving"), withTransition(0));
        QPointer<QWidget> leaving = m_router->currentPage();
        QVERIFY(leaving->isVisible());
        // A page that fades in carries an opacity effect, as transitionFadesPageIn() checks; with
        // 0 ms there must be none, even for the first frame.
        QVERIFY(!leaving->graphicsEffect());
        const QColor leavingLook = shownColour(at, true);
        QVERIFY(leavingLook != belowLook);

        m_router->pop();
        QCOMPARE(m_router->currentPage(), below);
        QCOMPARE(m_router->location(), QStringLiteral("/below"));
        // The page may be gone already or only hidden; either way it is no longer a live widget
        // over the page below.
        QVERIFY(!leaving || !leaving->isVisible());
        // A mix of the two colours proves a fade and not a jump. The colour is read without a
        // repaint, so it is what the router's own animation put on the screen.
        QTRY_VERIFY(shownColour(at) != leavingLook && shownColour(at) != belowLook);
        QTRY_COMPARE(shownColour(at), belowLook);
        // The popped page must in the end be destroyed, not just hidden.
        QTRY_VERIFY(!leaving);
    }

    // A window resized while a popped page fades out shows the page below in its new
    // layout at once: no picture of the old one stays over it.
    void resizeDuringTheFadeEndsIt()
    {
        appTimings().animationsEnabled = true;
        appTimings().pageTransitionMs = 60000; // the test ends well within the transition
        showArrowOverField();
        const QPoint at = m_router->view()->rect().center();
        m_router->push(QStringLiteral("/below"));
        const QColor belowLook = shownColour(at, true);
        m_router->push(QStringLiteral("/leaving"), withTransition(0));
        m_router->pop();
        // What fades is a label with a picture of the page, not the page itself. The guarded
        // pointer allows for its removal on resize.
        QPointer<QLabel> picture = m_router->view()->findChild<QLabel *>(QStringLiteral("leavingPagePicture"));
        QVERIFY(picture && picture->isVisible());
        // Waits until the picture has really reached the screen; otherwise the colour check after
        // the resize could pass without it ever having been there.
        QTRY_VERIFY(shownColour(at) != belowLook);
        m_router->view()->resize(500, 400);
        // The window system may carry out the resize later, so the new size is waited for.
        QTRY_COMPARE(m_router->view()->size(), QSize(500, 400));
        QVERIFY(!picture || !picture->isVisible());
        // The first point is the centre of the old size, where the picture lay. The second lies
        // outside 400 by 300, so it is covered only if the page below was laid out for 500 by 400.
        for (const QPoint point : {at, QPoint(450, 350)})
            QCOMPARE(shownColour(point, true), belowLook);
    }

    // While a popped page fades out, a second click where its back arrow was and a key
    // after it reach the page below, and nothing of the leaving page: the arrow goes back
    // once, whether it was clicked or pressed by key (the focus then left with its page).
    void leavingPageTakesNoInput_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("arrow clicked") << false;
        QTest::newRow("arrow pressed by key") << true;
    }
    void leavingPageTakesNoInput()
    {
        QFETCH(bool, byKey);
        appTimings().animationsEnabled = true;
        appTimings().pageTransitionMs = 60000; // the test ends well within the transition
        showArrowOverField();
        m_router->push(QStringLiteral("/below"));
        QWidget *below = m_router->currentPage();
        auto *field = below->findChild<QPlainTextEdit *>();
        m_router->push(QStringLiteral("/leaving"), withTransition(0));
        auto *arrow = m_router->currentPage()->findChild<TsBackButton *>();
        // Input goes to the window and not to a widget, so that Qt picks the receiver by position
        // and focus as it does for a user. Sent straight to a widget, it would skip the very
        // choice under test.
        QWindow *window = m_router->view()->windowHandle();
        // Worked out while the arrow exists; the second click needs the place after its page has
        // gone.
        const QPoint at = arrow->mapTo(m_router->view(), arrow->rect().center());
        if (byKey) {
            arrow->setFocus();
            QTest::keyClick(window, Qt::Key_Space);
            // The focus has to move to the page below, or the next key would have no proper
            // receiver.
            QVERIFY(below->isAncestorOf(QApplication::focusWidget()));
        } else {
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        }
        QCOMPARE(m_router->locations(), (QStringList{"/", "/below"}));
        QCOMPARE(m_arrowPresses, 1);

        // The same place and key again, while the fade of 60 seconds is still under way: the click
        // must land in the text field, which fills the page below.
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(m_router->locations(), (QStringList{"/", "/below"}));
        QCOMPARE(m_arrowPresses, 1);
        QVERIFY(field->hasFocus());
        // Exactly one space: the second key press typed it. In the row by key, the first press
        // worked the arrow and must not have reached the field as well.
        QCOMPARE(field->toPlainText(), QStringLiteral(" "));
    }

    // The page wears an opacity effect only while it fades in; the effect is taken off afterwards,
    // so that the page is then painted directly.
    void transitionFadesPageIn()
    {
        appTimings().animationsEnabled = true;
        startSignedOut();
        m_router->view()->show();
        m_router->pushNamed(QStringLiteral("auth_3_Login"), {}, {}, withTransition(60));
        QPointer<QWidget> login = m_router->currentPage();
        auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(login->graphicsEffect());
        QVERIFY(opacity);
        // No event loop has run since the push, so the fade is still near its start.
        QVERIFY(opacity->opacity() < 1.0);
        QTRY_VERIFY(!login->graphicsEffect());
    }

    // A null is left out of the query and read back as no value, while an empty text is kept and
    // read back as an empty text.
    void corporateOnboardingTakesItsQuery_data()
    {
        QTest::addColumn<NavParams>("params");
        QTest::addColumn<std::optional<QString>>("selectedPlan");
        QTest::addColumn<std::optional<QString>>("selectedPlanYearly");
        QTest::addColumn<std::optional<QString>>("planKey");
        const std::optional<QString> none;
        QTest::newRow("only the plan key") << NavParams{{"selectedPlan", none}, {"planKey", QString("team_one")}}
                                           << none << none << std::optional<QString>("team_one");
        QTest::newRow("all three") << NavParams{{"selectedPlan", QString("145")},
                                                {"selectedPlanYearly", QString("1595")},
                                                {"planKey", QString("team_one")}}
                                   << std::optional<QString>("145") << std::optional<QString>("1595")
                                   << std::optional<QString>("team_one");
        // Unescaped, the "&" would cut the plan key down to "a" and the "#" would start a
        // fragment, so this row holds only if the values are encoded and decoded on the way.
        QTest::newRow("delimiters in values")
            << NavParams{{"planKey", QString("a&b=c d+é?#")}} << none << none << std::optional<QString>("a&b=c d+é?#");
        QTest::newRow("empty text stays a text")
            << NavParams{{"selectedPlan", QString("")}} << std::optional<QString>("") << none << none;
    }
    void corporateOnboardingTakesItsQuery()
    {
        QFETCH(NavParams, params);
        QFETCH(std::optional<QString>, selectedPlan);
        QFETCH(std::optional<QString>, selectedPlanYearly);
        QFETCH(std::optional<QString>, planKey);
        startSignedOut();
        m_router->pushNamed(QStringLiteral("CorporateOnboarding"), {}, NavParamExtensions::withoutNulls(params));
        auto *page = qobject_cast<CorporateOnboarding *>(m_router->currentPage());
        QVERIFY(page);
        QCOMPARE(page->selectedPlan(), selectedPlan);
        QCOMPARE(page->selectedPlanYearly(), selectedPlanYearly);
        QCOMPARE(page->planKey(), planKey);
    }

    // "z" stays ahead of "a", so the parameters are not sorted by key, and the null between them
    // vanishes without leaving an empty entry.
    void withoutNullsKeepsValuesInOrder()
    {
        const NavParams params{{"z", QString("1")}, {"gone", std::nullopt}, {"a", QString("")}};
        QCOMPARE(NavParamExtensions::withoutNulls(params), (QueryParameters{{"z", "1"}, {"a", ""}}));
        QCOMPARE(serializeParam(std::nullopt), std::nullopt);
        QCOMPARE(serializeParam(QString("team_one")), std::optional<QString>("team_one"));
    }

    // Path, query and extra are laid over each other in that order: "id" comes from the query, "q"
    // from the extra. An invalid value in the extra reads as missing, and getText() gives nothing
    // for the number 7 instead of turning it into text.
    void getParamLaterSourceWins()
    {
        const TsParameters parameters({{"id", "path"}}, {{"id", "query"}, {"q", "first"}, {"q", "last"}},
                                      QVariantMap{{"n", 7}, {"nothing", QVariant()}, {"q", "extra"}});
        QCOMPARE(parameters.getParam("id"), std::optional<QVariant>(QString("query")));
        QCOMPARE(parameters.getParam("q"), std::optional<QVariant>(QString("extra")));
        QCOMPARE(parameters.getParam("n"), std::optional<QVariant>(7));
        QCOMPARE(parameters.getText("n"), std::nullopt);
        QCOMPARE(parameters.getParam("nothing"), std::nullopt);
        QCOMPARE(parameters.getParam("missing"), std::nullopt);
    }

    // An unknown place shows what "/" would show and follows the sign-in in the same way, yet
    // keeps its own location, query included, and has no route name.
    void unknownLocationShowsTheRootsChoice()
    {
        startSignedOut();
        m_router->go(QStringLiteral("/no/such/place?x=1"));
        QCOMPARE(m_router->currentRouteName(), QString());
        QVERIFY(qobject_cast<Auth3Create *>(m_router->currentPage()));
        notifier().update(signedInAs(QStringLiteral("alice")));
        settle();
        QVERIFY(qobject_cast<AuthGate *>(m_router->currentPage()));
        QCOMPARE(m_router->location(), QStringLiteral("/no/such/place?x=1"));
    }

    // Each row ties a route's name to its path and to the class of its page, so renaming any one
    // of them alone fails the test.
    void everyRouteHasItsPathAndPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        QTest::newRow("workspace") << "MultiPromptWorkspace"
                                   << "/multiPromptWorkspace"
                                   << "MultiPromptWorkspace";
        QTest::newRow("history") << "ChatHistory"
                                 << "/chatHistory"
                                 << "ChatHistory";
        QTest::newRow("profile") << "UserProfile"
                                 << "/userProfile"
                                 << "UserProfile";
        QTest::newRow("create") << "auth_3_Create"
                                << "/auth3Create"
                                << "Auth3Create";
        QTest::newRow("login") << "auth_3_Login"
                               << "/auth3Login"
                               << "Auth3Login";
        QTest::newRow("forgot") << "auth_3_ForgotPassword"
                                << "/auth3ForgotPassword"
                                << "Auth3ForgotPassword";
        QTest::newRow("payment") << "PaymentPage"
                                 << "/paymentPage"
                                 << "PaymentPage";
        QTest::newRow("onboarding") << "CorporateOnboarding"
                                    << "/corporateOnboarding"
                                    << "CorporateOnboarding";
        QTest::newRow("gate") << "AuthGate"
                              << "/authGate"
                              << "AuthGate";
        QTest::newRow("verify") << "auth_3_verifyemail"
                                << "/auth3Verifyemail"
                                << "Auth3Verifyemail";
    }
    void everyRouteHasItsPathAndPage()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, page);
        // Adding or removing a route changes this number, a reminder to bring the rows above into
        // line.
        QCOMPARE(appRoutes(notifier()).size(), 11);
        // Every row runs signed out, the auth gate's too: going to a path directly must not send
        // the user elsewhere.
        startSignedOut();
        QCOMPARE(m_router->namedLocation(name), path);
        m_router->go(path);
        QCOMPARE(m_router->currentRouteName(), name);
        // Compares the exact class name; a qobject_cast would also let a subclass through.
        QCOMPARE(m_router->currentPage()->metaObject()->className(), page.toLatin1());
    }

private:
    static AppStateNotifier &notifier() { return AppStateNotifier::instance(); }

    // Lets the router's refresh run.
    static void settle() { QCoreApplication::processEvents(); }

    // Brings the router past its loading page. Both calls are needed, in either order, and the
    // refresh they cause has to run before a test looks at the page.
    void startSignedOut()
    {
        notifier().update(signedOut());
        notifier().stopShowingSplashImage();
        settle();
    }

    // A router over arrowOverFieldRoutes, shown in a window of its own that has the focus.
    void showArrowOverField()
    {
        m_arrowPresses = 0;
        // The new router is built before the assignment destroys the one from init(), so pointers
        // taken from the old router or its pages must not be used after this call.
        m_router = std::make_unique<TsRouter>(
            arrowOverFieldRoutes(&m_arrowPresses), notifier(), [](const TsParameters &) { return pageOf<QWidget>(); },
            QStringLiteral("/"), QList<TsRouteObserver *>{});
        startSignedOut();
        m_router->view()->resize(400, 300);
        m_router->view()->show();
        // The focus and key tests need an active window, as keyboard focus is given only there.
        QVERIFY(QTest::qWaitForWindowActive(m_router->view()));
    }

    // The colour the screen shows at the point of the router's view; painted first when
    // asked, else as the event loop last painted it.
    QColor shownColour(QPoint at, bool paintFirst = false) const
    {
        QWidget *view = m_router->view();
        if (paintFirst)
            view->repaint();
        // Grabs from the screen and not from the widget, since rendering the widget afresh would
        // hide a picture that was left standing or a fade that was never painted.
        const QImage shown = view->screen()->grabWindow(view->winId()).toImage();
        // The grabbed image is in device pixels: at a ratio of 2 the point (199, 149) is read at
        // (398, 298).
        return shown.pixelColor(at * view->devicePixelRatio());
    }

    // Declared before the router, so that it is destroyed after it even when cleanup() has not
    // run.
    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<TsRouter> m_router;
    // A member and not a local of the test, because the routes keep its address for as long as the
    // router lives.
    int m_arrowPresses = 0;
};

QTEST_MAIN(TestRouter)
#include "tst_router.moc"
