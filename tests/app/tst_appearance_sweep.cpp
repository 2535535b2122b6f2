// Opens every route, dialog and sheet, switches the language and the theme both ways and
// checks that each visible widget then looks as it would had it been made in the new
// appearance: same texts, colours, fonts, reading direction and place.

#include "app_state.h"
#include "auth/auth_util.h"
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "components/dialog_named_changeplandialog/dialog_named_changeplandialog_widget.h"
#include "components/dialog_named_revokememberdialog/dialog_named_revokememberdialog_widget.h"
#include "components/facteditsheet_a_bottom/facteditsheet_a_bottom_widget.h"
#include "components/projectnamesheet_a_bottom/projectnamesheet_a_bottom_widget.h"
#include "components/rename_chat_dialog/rename_chat_dialog_widget.h"
#include "custom_code/actions/stores/chats_store.h"
#include "custom_code/actions/stores/memory_store.h"
#include "custom_code/actions/stores/projects_store.h"
#include "custom_code/widgets/answer_view.h"
#include "custom_code/widgets/team_member_list.h"
#include "detached_task.h"
#include "dialog_support.h"
#include "my_app.h"
#include "pages/multi_prompt_workspace/multi_prompt_workspace_widget.h"
#include "pages/multi_prompt_workspace/new_project_sheet.h"
#include "pages/payment_page/payment_page_widget.h"
#include "pages/user_profile/sections/company_plan_card.h"
#include "pages/user_profile/user_profile_widget.h"
#include "platform_services.h"
#include "screen_shots.h"
#include "sign_in_world.h"
#include "tessel/modal_overlay.h"
#include "tessel/ts_appearance.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>

namespace typed = fakecloud::typed;

namespace {

// What the sheets and dialogs get to save with: the sweep only looks at them.
QCoro::Task<ActionResult> savesNothing(QString)
{
    // Finishes at once with success and drops the text, so an overlay that did call it would see
    // an ordinary save.
    co_return ActionResult::success();
}

// One screen of the sweep: how to show it in the world and when it has settled.
struct Screen
{
    QString accountType; // empty: nobody is signed in
    // Called twice per test, once for each appearance, so it has to produce the screen anew and
    // return the widget to describe; null fails the test.
    std::function<QWidget *(SignInWorld &)> open;
    std::function<bool(QWidget *)> ready = [](QWidget *) { return true; };
    // Overlays are taken down here before the second open; routes leave it empty and are simply
    // navigated to again.
    std::function<void(SignInWorld &)> close = [](SignInWorld &) {};
};

// Lists seven palette colours as #AARRGGBB, so a change in alpha alone shows as well. Colours a
// widget paints without its palette are missing here and are left to the picture comparison.
QString colourList(const QWidget *widget)
{
    QStringList colours;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                           QPalette::Button, QPalette::ButtonText, QPalette::PlaceholderText})
        colours.append(widget->palette().color(role).name(QColor::HexArgb));
    return colours.join(QLatin1Char(' '));
}

// Gives the words a widget shows, placeholder included, since an empty field shows that and it
// must follow the language too. A widget of another kind gives an empty text and is still compared
// by its other properties.
QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text() + QStringLiteral(" | ") + edit->placeholderText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return edit->toPlainText() + QStringLiteral(" | ") + edit->placeholderText();
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return edit->toPlainText() + QStringLiteral(" | ") + edit->placeholderText() + QStringLiteral(" | ")
            + edit->accessibleDescription();
    return {};
}

// One line per widget shown under the root, children in the order they stand on screen.
void describe(const QWidget *root, const QWidget *widget, const QString &path, QStringList &lines)
{
    const QFont font = widget->font();
    // The place is measured from the root, not the screen, so a dialog may open elsewhere without
    // counting as a difference.
    const QRect place(widget->mapTo(root, QPoint(0, 0)), widget->size());
    // All values go into one arg() call, which fills the places in a single pass; with chained
    // calls a %1 inside a widget's own text would be taken for a place to fill.
    lines.append(
        QStringLiteral("%1 %2 \"%3\" [%4] %5/%6/%7 %8 %9 \"%10\" \"%11\"")
            .arg(path, widget->metaObject()->className(), textOf(widget), colourList(widget), font.family(),
                 QString::number(font.pixelSize()), QString::number(font.weight()),
                 widget->isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr"),
                 QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()),
                 widget->styleSheet(), widget->accessibleName()));
    QList<QWidget *> children;
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Pop-ups and other windows of their own are left out. isVisibleTo() asks about hiding
        // between the child and the root, so the answer does not depend on whether the root's own
        // window is showing.
        if (!child->isWindow() && child->isVisibleTo(root))
            children.append(child);
    }
    // The child list follows creation and stacking order, which can differ between a switched
    // screen and a new one; sorting by y, then x makes them comparable. The stable sort keeps
    // child order for widgets at the same point.
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    // The index is the place after sorting: ./0/2 is the third shown child of the root's first.
    for (qsizetype i = 0; i < children.size(); ++i)
        describe(root, children.at(i), path + QLatin1Char('/') + QString::number(i), lines);
}

// Waits for the screen to come to rest and returns its lines. Answers come first, since a finished
// answer can still change the layout that is settled next.
QStringList describe(const QWidget *root)
{
    // An answer is laid out away from the interface thread and shown once made.
    const auto answersShown = [root] {
        const QList<AnswerView *> answers = root->findChildren<AnswerView *>();
        return std::none_of(answers.begin(), answers.end(), [](const AnswerView *a) { return a->isMakingAnswer(); });
    };
    QTest::qWaitFor(answersShown, 10000);
    settleLayouts();
    QStringList lines;
    describe(root, root, QStringLiteral("."), lines);
    return lines;
}

// The first lines where the two descriptions part, for the failure message.
QString firstDifference(const QStringList &switched, const QStringList &fresh)
{
    QString shown;
    int differences = 0;
    // Compares line by line and stops after six differences. The shorter list is filled up with
    // (none), and a widget too many shifts the lines after it, so the first pair shown is the one
    // to look at.
    for (qsizetype i = 0; i < std::max(switched.size(), fresh.size()) && differences < 6; ++i) {
        const QString a = switched.value(i, QStringLiteral("(none)"));
        const QString b = fresh.value(i, QStringLiteral("(none)"));
        if (a != b) {
            shown += QStringLiteral("\n switched: %1\n made new: %2").arg(a, b);
            ++differences;
        }
    }
    return shown;
}

// Where two pictures of the root differ, and the widget drawn there. A shade of a few
// steps is no difference (the toolkit's scroll bars shade their arrows by the window's
// history); a colour of the other theme is far more.
QString pictureDifference(QWidget *root, const QImage &switched, const QImage &fresh)
{
    if (switched.size() != fresh.size())
        return QStringLiteral("the pictures differ in size");
    // Each channel may differ by up to 8 out of 255: 240 against 248 is near, 240 against 249 is
    // not. Alpha is not compared.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8
            && std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    // Starts null and grows with each differing pixel into one rectangle around them all; pixels
    // (10,5) and (40,9) give 31x5 at 10,5.
    QRect differing;
    for (int y = 0; y < switched.height(); ++y)
        for (int x = 0; x < switched.width(); ++x)
            if (!near(switched.pixel(x, y), fresh.pixel(x, y)))
                differing |= QRect(x, y, 1, 1);
    if (differing.isNull())
        return {};
    // The widget at the centre stands for the whole rectangle; if differences lie far apart it may
    // be one between them. Null means that no child is there, so the root itself is named.
    const QWidget *at = root->childAt(differing.center());
    return QStringLiteral("the pictures differ in %1,%2 %3x%4, over %5 \"%6\"")
        .arg(differing.x())
        .arg(differing.y())
        .arg(differing.width())
        .arg(differing.height())
        .arg(at ? at->metaObject()->className() : "the root", at ? at->objectName() : QString());
}

void setAppearance(const QString &language, ThemeMode mode)
{
    TsAppearance &appearance = MyApp::instance()->appearance();
    appearance.setLocale(language);
    appearance.setThemeMode(mode);
}

// A verified account of the type, with its document (and a company for the company types).
void signIn(SignInWorld &w, const QString &accountType)
{
    const QString email = QStringLiteral("ann@acme.test");
    // The account and its documents go into the cloud before the sign-in, because the user record
    // waited for below is read from them.
    const QString uid = w.cloud.identity().addAccount(email, QStringLiteral("pw-Ann-1"), QStringLiteral("Ann Lee"),
                                                      true);
    QJsonObject fields{{QStringLiteral("uid"), typed::string(uid)},
                       {QStringLiteral("email"), typed::string(email)},
                       {QStringLiteral("display_name"), typed::string(QStringLiteral("Ann Lee"))},
                       {QStringLiteral("account_type"), typed::string(accountType)},
                       {QStringLiteral("balance"), typed::real(0)},
                       {QStringLiteral("starter_credit_granted"), typed::boolean(true)},
                       {QStringLiteral("starter_credit_amount"), typed::real(0)}};
    // Both company types share this branch and get the same company, with this account as its
    // admin and one of ten seats taken; only account_type tells corp_admin from corp_member.
    if (accountType != QLatin1String("orvane_solo")) {
        fields.insert(QStringLiteral("company_id"), typed::string(QStringLiteral("co1")));
        w.cloud.documents().putDocument(
            QStringLiteral("companies/co1"),
            {{QStringLiteral("admin_uid"), typed::string(uid)},
             {QStringLiteral("plan"), typed::string(QStringLiteral("team_two"))},
             {QStringLiteral("max_seats"), typed::integer(10)},
             {QStringLiteral("active_seats_count"), typed::integer(1)},
             {QStringLiteral("subscription_status"), typed::string(QStringLiteral("active"))},
             {QStringLiteral("member_uids"), typed::stringList({uid})}});
    }
    w.cloud.documents().putDocument(QStringLiteral("users/") + uid, fields);
    awaitTask(PlatformServices::identity().signInWithEmailAndPassword(email, QStringLiteral("pw-Ann-1")));
    // The end of the sign-in task does not promise a loaded record or a finished routing, so both
    // are waited for. These macros return without a value on failure, so signIn() has to be void.
    QTRY_VERIFY_WITH_TIMEOUT(currentUserRecord() && currentUserRecord()->accountType() == accountType, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(w.gateHasRouted(), 10000);

    // Something in every list: a starred chat in a project with a fact, memory on, a mask
    // word, and an answer in the workspace.
    SQLiteManager::instance().createChat(1);
    SQLiteManager::instance().updateChatTitle(1, QStringLiteral("Plans for spring"));
    SQLiteManager::instance().toggleStarred(1);
    awaitTask(createProject(QStringLiteral("Garden")));
    // The new id is read back from the project list; Garden is the one project made here, so the
    // first entry is taken. The fact and the chat are then tied to that id.
    const qint64 project = awaitTask(loadProfileProjects()).value().value(0).value(QStringLiteral("id")).toInteger();
    awaitTask(saveProjectFact(0, project, QStringLiteral("Likes tulips")));
    awaitTask(setChatProject(1, project));
    awaitTask(setMemoryEnabled(true));
    awaitTask(addMaskWord(QStringLiteral("Acme")));
    // Set directly, which emits no changed signal; that is enough because the sweep opens the
    // workspace after signing in.
    TsAppState::instance().sessionPanes = {
        QJsonObject{{QStringLiteral("model"), QStringLiteral("openai/gpt-4o")},
                    {QStringLiteral("name"), QStringLiteral("GPT-4o")},
                    {QStringLiteral("status"), QStringLiteral("done")},
                    {QStringLiteral("question"), QStringLiteral("What grows?")},
                    {QStringLiteral("exchanges"), QJsonArray{QStringLiteral("**Tulips** and | a | table |")}}}};
}

// Captures name and query by value, since the function is stored in a Screen and runs after this
// call has returned.
std::function<QWidget *(SignInWorld &)> route(const QString &name, const QueryParameters &query = {})
{
    return [name, query](SignInWorld &w) {
        w.router().goNamed(name, {}, query);
        return w.router().currentPage();
    };
}

// Stays suspended until the overlay is closed, which is why overlay() launches it detached instead
// of awaiting it: awaiting would keep the sweep from looking at the open overlay.
QCoro::Task<> showOver(QWidget *window, QWidget *content, bool sheet)
{
    if (sheet)
        co_await showBottomSheet(window, content, 0);
    else
        co_await showDialog(window, content, 0);
}

// Shows the content over the main window as a dialog or a sheet.
std::function<QWidget *(SignInWorld &)> overlay(std::function<QWidget *()> make, bool sheet = false)
{
    return [make, sheet](SignInWorld &w) -> QWidget * {
        w.router().goNamed(QStringLiteral("ChatHistory"));
        QWidget *window = &w.shell.mainWindow();
        QWidget *content = make();
        launchDetached(showOver(window, content, sheet), QStringLiteral("sweep overlay:"));
        // Works because a QCoro task runs at once up to its first suspension, so the overlay is
        // already up when it is looked for.
        return openOverlay(window);
    };
}

void closeOverlay(SignInWorld &w)
{
    // done(0) ends the overlay and lets the detached task waiting on it finish; with nothing open
    // this step is skipped.
    if (ModalOverlay *shown = openOverlay(&w.shell.mainWindow()))
        shown->done(0);
    settleLayouts();
}

QCoro::Task<> askToLogOut(QWidget *window)
{
    co_await showConfirmDialog(window, QStringLiteral("Log Out"), QStringLiteral("Are you sure you want to log out?"),
                               QStringLiteral("Yes"), QStringLiteral("No"));
}

// Builds the table that both the row names and the test body use, by the same keys. Each entry
// gives account type, open, ready and close by position, so an overlay has to spell out a ready
// function to reach close.
QMap<QString, Screen> screens()
{
    const auto pageLoaded = [](QWidget *page) {
        // A profile without a plan card, or with a hidden one, is ready once the page has loaded;
        // a visible card must also have its record. The cast holds only for the UserProfile route.
        const auto *plan = page->findChild<CompanyPlanCard *>();
        return static_cast<UserProfile *>(page)->isPageLoadDone() && (!plan || plan->isHidden() || plan->record());
    };
    const auto workspaceLoaded = [](QWidget *page) {
        return static_cast<MultiPromptWorkspace *>(page)->firstFrameLoadDone();
    };
    const auto membersLoaded = [](QWidget *overlay) {
        const auto *list = overlay->findChild<TeamMemberList *>();
        // A missing list counts as not ready, so the test waits for it instead of describing an
        // unfinished dialog.
        return list && !list->isLoading();
    };
    const QueryParameters plan{{QStringLiteral("selectedPlan"), QStringLiteral("145")},
                               {QStringLiteral("selectedPlanYearly"), QStringLiteral("1595")},
                               {QStringLiteral("planKey"), QStringLiteral("team_one")}};
    QMap<QString, Screen> all;
    all.insert(QStringLiteral("create account"), {{}, route(QStringLiteral("auth_3_Create"))});
    all.insert(QStringLiteral("log in"), {{}, route(QStringLiteral("auth_3_Login"))});
    all.insert(QStringLiteral("forgot password"), {{}, route(QStringLiteral("auth_3_ForgotPassword"))});
    all.insert(QStringLiteral("verify e-mail"), {{}, route(QStringLiteral("auth_3_verifyemail"))});
    for (const QString &type :
         {QStringLiteral("orvane_solo"), QStringLiteral("corp_admin"), QStringLiteral("corp_member")}) {
        all.insert(QStringLiteral("workspace, ") + type,
                   {type, route(QStringLiteral("MultiPromptWorkspace")), workspaceLoaded});
        all.insert(QStringLiteral("profile, ") + type, {type, route(QStringLiteral("UserProfile")), pageLoaded});
    }
    all.insert(QStringLiteral("chat history"), {QStringLiteral("orvane_solo"), route(QStringLiteral("ChatHistory"))});
    all.insert(QStringLiteral("payment"), {QStringLiteral("orvane_solo"), route(QStringLiteral("PaymentPage"))});
    all.insert(QStringLiteral("onboarding"),
               {QStringLiteral("corp_admin"), route(QStringLiteral("CorporateOnboarding"), plan)});
    all.insert(QStringLiteral("rename chat"),
               {QStringLiteral("orvane_solo"),
                overlay([] { return new RenameChatDialog(QStringLiteral("A chat"), savesNothing); }),
                [](QWidget *) { return true; }, closeOverlay});
    all.insert(QStringLiteral("confirm"),
               {QStringLiteral("orvane_solo"),
                [](SignInWorld &w) -> QWidget * {
                    // showConfirmDialog() builds its own content, so overlay() does not fit here;
                    // the dialog stands over the page that signing in led to.
                    QWidget *window = &w.shell.mainWindow();
                    launchDetached(askToLogOut(window), QStringLiteral("sweep confirm:"));
                    return openOverlay(window);
                },
                [](QWidget *) { return true; }, closeOverlay});
    all.insert(QStringLiteral("change plan"),
               {QStringLiteral("corp_admin"), overlay([] { return new DialogNamedChangeplandialog; }),
                [](QWidget *) { return true; }, closeOverlay});
    all.insert(QStringLiteral("revoke member"),
               {QStringLiteral("corp_admin"), overlay([] { return new DialogNamedRevokememberdialog; }), membersLoaded,
                closeOverlay});
    all.insert(
        QStringLiteral("fact sheet"),
        {QStringLiteral("orvane_solo"),
         overlay([] { return new FacteditsheetABottom(QStringLiteral("A fact"), savesNothing); }, true),
         [](QWidget *) { return true; }, closeOverlay});
    all.insert(QStringLiteral("project name sheet"),
               {QStringLiteral("orvane_solo"),
                overlay([] { return new ProjectnamesheetABottom(QStringLiteral("Project A"), savesNothing); }, true),
                [](QWidget *) { return true; }, closeOverlay});
    all.insert(QStringLiteral("new project sheet"),
               {QStringLiteral("orvane_solo"), overlay([] { return new NewProjectSheet(savesNothing); }, true),
                [](QWidget *) { return true; }, closeOverlay});
    return all;
}

} // namespace

class TestAppearanceSweep : public QObject
{
    Q_OBJECT
private slots:
    // A field's caret shows steadily: a blinking one would be drawn in one picture and
    // not in the other.
    void initTestCase() { QGuiApplication::styleHints()->setCursorFlashTime(0); }

    void everyWidgetFollowsASwitch_data()
    {
        QTest::addColumn<QString>("screen");
        // A QMap hands out its keys sorted, so rows run by name, not in the order of insertion.
        // Each name later finds its screen again.
        for (const QString &name : screens().keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Made in English and light, switched to Arabic and dark, each shown widget matches
    // the same screen made anew in Arabic and dark; switched back, it matches what it was.
    void everyWidgetFollowsASwitch()
    {
        QFETCH(QString, screen);
        const Screen s = screens().value(screen);
        SignInWorld w;
        QMainWindow &window = w.shell.mainWindow();
        window.resize(1280, 860);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!s.accountType.isEmpty())
            signIn(w, s.accountType);
        // Set outright, so the first description does not hang on the language or theme in force
        // before.
        setAppearance(QStringLiteral("en"), ThemeMode::Light);

        QPointer<QWidget> shown = s.open(w);
        QVERIFY(shown);
        QTRY_VERIFY_WITH_TIMEOUT(s.ready(shown), 10000);
        const QStringList englishLight = describe(shown);
        const QString shot = QString(screen).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','));
        if (!screenShotFolder().isEmpty())
            saveScreenShot(&window, shot, QStringLiteral("en"), false);

        setAppearance(QStringLiteral("ar"), ThemeMode::Dark);
        const QStringList switched = describe(shown);
        // Taken now, while the switched widget is still on show; the second opening puts a new one
        // in its place.
        const QImage switchedPicture = shown->grab().toImage();
        if (!screenShotFolder().isEmpty())
            saveScreenShot(&window, shot + QStringLiteral("-switched"), QStringLiteral("ar"), true);
        // Without this check the comparison below would also pass if neither the old nor the new
        // screen had taken on the appearance.
        QVERIFY2(switched != englishLight, "the switch changed nothing");
        // Close, then open: overlays would otherwise stack, and openOverlay() could find the old
        // one.
        s.close(w);
        QPointer<QWidget> fresh = s.open(w);
        QVERIFY(fresh);
        QTRY_VERIFY_WITH_TIMEOUT(s.ready(fresh), 10000);
        const QStringList arabicDark = describe(fresh);
        QVERIFY2(switched == arabicDark, qPrintable(firstDifference(switched, arabicDark)));
        // What is drawn too: colours a widget paints itself show only in the picture.
        const QString drawn = pictureDifference(fresh, switchedPicture, fresh->grab().toImage());
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn));

        if (!screenShotFolder().isEmpty())
            saveScreenShot(&window, shot + QStringLiteral("-new"), QStringLiteral("ar"), true);
        // The way back is tried on the screen made in Arabic and dark, so both directions are
        // tested on widgets that were made in the other appearance. The target is the description
        // taken at the start.
        setAppearance(QStringLiteral("en"), ThemeMode::Light);
        const QStringList back = describe(fresh);
        QVERIFY2(back == englishLight, qPrintable(firstDifference(back, englishLight)));
    }
};

QTEST_MAIN(TestAppearanceSweep)
#include "tst_appearance_sweep.moc"
