#include "app_state.h"
#include "app_timings.h"
#include "auth/auth_util.h"
#include "await_outcome.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "backend/firebase/firebase_config.h"
#include "backend/sqlite/sqlite_manager.h"
#include "document_rest_client.h"
#include "fake_secret_store.h"
#include "fakecloud_fixture.h"
#include "identity_rest_client.h"
#include "log_capture.h"
#include "log_categories.h"
#include "main.h"
#include "my_app.h"
#include "network_relay.h"
#include "orvane_auth_flow/auth_3_create/auth_3_create_widget.h"
#include "orvane_auth_flow/auth_3_forgot_password/auth_3_forgot_password_widget.h"
#include "orvane_auth_flow/auth_3_login/auth_3_login_widget.h"
#include "orvane_auth_flow/auth_3_verifyemail/auth_3_verifyemail_widget.h"
#include "orvane_auth_flow/auth_frame/auth_frame.h"
#include "orvane_auth_flow/auth_frame/auth_text_field.h"
#include "orvane_windows/windows_firebase_functions.h"
#include "pages/auth_gate/auth_gate_widget.h"
#include "platform_services.h"
#include "sign_in_world.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/nav/app_state_notifier.h"
#include "tessel/nav/ts_router.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_animations.h"
#include "tessel/tessel_drop_down.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_back_button.h"
#include "tessel/ts_button.h"
#include "tessel/ts_eye_toggle.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <vector>

namespace typed = fakecloud::typed;

class TestSignInPages : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_world = std::make_unique<SignInWorld>(); }
    void cleanup() { m_world.reset(); }

    void differingPasswordsCallNobody()
    {
        SignInWorld &w = *m_world;
        Auth3Create *create = w.page<Auth3Create>();
        SignInWorld::type(create, "Email", "ann@example.com");
        SignInWorld::type(create, "Password", "secret-1");
        SignInWorld::type(create, "Confirm Password", "secret-1 ");
        SignInWorld::press(create->createAccountButton());
        QTRY_VERIFY(!create->createAccountButton()->isLoading());
        QCOMPARE(w.takeNotices(), QStringList{"Passwords don't match!"});
        QCOMPARE(w.cloud.identity().calls(QStringLiteral("accounts:signUp")), 0);
    }

    // Each password's eye shows and hides its own field only, says what a tap does and
    // follows the theme.
    void passwordEyesToggleTheirOwnField()
    {
        Auth3Create *create = m_world->page<Auth3Create>();
        QList<AuthTextField *> fields;
        for (AuthTextField *field : create->findChildren<AuthTextField *>())
            if (field->visibilityToggle())
                fields.append(field);
        QCOMPARE(fields.size(), 2);
        for (AuthTextField *field : fields) {
            QCOMPARE(field->input()->echoMode(), QLineEdit::Password);
            QCOMPARE(field->visibilityToggle()->accessibleName(), QStringLiteral("Show password"));
            QCOMPARE(field->visibilityToggle()->focusPolicy(), Qt::NoFocus);
        }
        QTest::mouseClick(fields[1]->visibilityToggle(), Qt::LeftButton);
        QTRY_COMPARE(fields[1]->input()->echoMode(), QLineEdit::Normal);
        QCOMPARE(fields[1]->visibilityToggle()->accessibleName(), QStringLiteral("Hide password"));
        QCOMPARE(fields[0]->input()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(fields[1]->visibilityToggle(), Qt::LeftButton);
        QTRY_COMPARE(fields[1]->input()->echoMode(), QLineEdit::Password);

        // A change of theme while the page shows reaches the eye and the field's label.
        setDarkModeSetting(create, ThemeMode::Dark);
        const QColor dim = TesselTheme::dark().secondaryText();
        QCOMPARE(fields[0]->visibilityToggle()->effectiveIcon().color, dim);
        QCOMPARE(fields[0]->findChild<QLabel *>()->palette().color(QPalette::WindowText), dim);
    }

    // An empty field's caret stands at the interface's reading start: at the right once
    // Arabic is in force, at the left again in English.
    void emptyFieldsStartWhereTheInterfaceReads()
    {
        Auth3Create *create = m_world->page<Auth3Create>();
        const QList<AuthTextField *> fields = create->findChildren<AuthTextField *>();
        QVERIFY(fields.size() >= 4);
        // Where a paint places the caret: drawn, the field scrolls its text into place.
        const auto startsAtTheRight = [](QLineEdit *input) {
            input->grab();
            const QRect caret = input->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            return caret.center().x() > input->width() / 2;
        };
        for (const QString &language : {QStringLiteral("ar"), QStringLiteral("en")}) {
            setAppLanguage(create, language);
            QCoreApplication::processEvents();
            for (AuthTextField *field : fields)
                QCOMPARE(startsAtTheRight(field->input()), language == QLatin1String("ar"));
        }
    }

    // A press anywhere in a field's box, its label row included, gives its input the
    // focus, so that what is typed next lands in it.
    void pressInFieldBoxFocusesItsInput_data()
    {
        QTest::addColumn<int>("y");
        QTest::newRow("label row") << 12;
        QTest::newRow("top edge") << 2;
        QTest::newRow("bottom edge") << -3;
    }
    void pressInFieldBoxFocusesItsInput()
    {
        QFETCH(int, y);
        Auth3Create *create = m_world->page<Auth3Create>();
        const QList<AuthTextField *> fields = create->findChildren<AuthTextField *>();
        QVERIFY(fields.size() >= 2);
        AuthTextField *field = fields[1];
        fields[0]->input()->setFocus();
        QTRY_VERIFY(fields[0]->input()->hasFocus());
        const QPoint at(field->width() / 2, y < 0 ? field->height() + y : y);
        QVERIFY(!field->input()->geometry().contains(at));
        QTest::mouseClick(field, Qt::LeftButton, {}, at);
        QTRY_VERIFY(field->input()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kept"));
        QCOMPARE(field->input()->text(), QStringLiteral("kept"));
    }

    // The dividing line reaches the screen on the first page and on the log-in page a
    // password reset opens, each with the card's entrance playing.
    void dividerShows()
    {
        SignInWorld &w = *m_world;
        const QColor line = TesselTheme::of(nullptr).alternate();
        QWidget *window = &w.shell.mainWindow();
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        appTimings().animationsEnabled = true;
        QTRY_VERIFY_WITH_TIMEOUT(showsDivider(w.router().currentPage(), line), 3000);

        w.cloud.identity().addAccount("ed@example.com", "pw-Ed-1");
        w.router().pushNamed("auth_3_Login");
        w.router().pushNamed("auth_3_ForgotPassword");
        Auth3ForgotPassword *forgot = w.page<Auth3ForgotPassword>();
        QVERIFY(forgot);
        SignInWorld::type(forgot, "Your email address...", "ed@example.com");
        SignInWorld::press(forgot->sendButton());
        QTRY_COMPARE_WITH_TIMEOUT(w.router().locations().size(), 4, 5000);
        QTRY_VERIFY(w.page<Auth3Login>());
        QTRY_VERIFY_WITH_TIMEOUT(showsDivider(w.router().currentPage(), line), 3000);
    }

    // From sign-up to the gate: the name always and the country only when chosen go
    // into the document; Continue waits for the link; a failed type call is told and
    // logged without the reply's text; the service's type is written.
    void signUpVerifyAndGate()
    {
        SignInWorld &w = *m_world;
        LogCapture logs;
        Auth3Create *create = w.page<Auth3Create>();
        SignInWorld::type(create, "Full Name", "Ann Lee");
        SignInWorld::type(create, "Email", "  ann@example.com ");
        SignInWorld::type(create, "Password", "pw-Secret-42");
        SignInWorld::type(create, "Confirm Password", "pw-Secret-42");
        SignInWorld::press(create->createAccountButton());
        QTest::mouseClick(create->createAccountButton(), Qt::LeftButton); // ignored while running
        QTRY_VERIFY_WITH_TIMEOUT(w.page<Auth3Verifyemail>(), 5000);
        QCOMPARE(w.router().locations(), QStringList{"/auth3Verifyemail"});
        QCOMPARE(w.cloud.identity().calls(QStringLiteral("accounts:signUp")), 1);
        const QString uid = currentUserUid();
        const QJsonObject user = w.cloud.documents().document("users/" + uid).value();
        QCOMPARE(user.value("display_name").toObject().value("stringValue").toString(), QStringLiteral("Ann Lee"));
        QVERIFY(!user.contains("country"));

        Auth3Verifyemail *verify = w.page<Auth3Verifyemail>();
        w.takeNotices();
        SignInWorld::press(verify->continueButton());
        QTRY_VERIFY(!verify->continueButton()->isLoading());
        QCOMPARE(w.takeNotices(), QStringList{"Not verified yet. Click the link in your email, then try again."});
        QVERIFY(!w.cloud.documents().document("users/" + uid)->contains("account_type"));

        QVERIFY(w.cloud.identity().verifyEmail(QStringLiteral("ann@example.com")));
        w.cloud.functions().queueFault(fakecloud::ReplyFault::corrupt());
        LogCapture authLog(lcAuth());
        SignInWorld::press(verify->continueButton());
        QTRY_VERIFY(!verify->continueButton()->isLoading());
        QCOMPARE(w.takeNotices(), QStringList{"Account setup failed. Please try again."});
        QVERIFY(authLog.contains("Error calling resolveAccountType: internal: HTTP 200"));
        SignInWorld::press(verify->continueButton());
        // A new individual account: the gate pushes the purchase screen over itself.
        QTRY_COMPARE_WITH_TIMEOUT(w.router().locations(), (QStringList{"/authGate", "/paymentPage"}), 5000);
        QCOMPARE(w.cloud.documents().stringField("users/" + uid, "account_type"), QStringLiteral("orvane_solo"));
        QCOMPARE(w.cloud.documents().stringField("users/" + uid, "company_id"), QString(""));
        QVERIFY2(logs.lines().filter("pw-Secret-42").isEmpty(), qPrintable(logs.lines().join('\n')));
    }

    void countryIsWrittenWhenChosen()
    {
        SignInWorld &w = *m_world;
        Auth3Create *create = w.page<Auth3Create>();
        create->countryDropDown()->openMenu();
        create->countryDropDown()->chooseEntry(QStringLiteral("Saudi Arabia"));
        SignInWorld::type(create, "Email", "sam@example.com");
        SignInWorld::type(create, "Password", "pw-123456");
        SignInWorld::type(create, "Confirm Password", "pw-123456");
        SignInWorld::press(create->createAccountButton());
        QTRY_VERIFY_WITH_TIMEOUT(w.page<Auth3Verifyemail>(), 5000);
        QCOMPARE(w.cloud.documents().stringField("users/" + currentUserUid(), "country"),
                 QStringLiteral("Saudi Arabia"));
        QCOMPARE(w.cloud.documents().stringField("users/" + currentUserUid(), "display_name"), QString(""));
    }

    // A company member whose vault call fails keeps the earlier key, is told, and still
    // reaches the workspace on their own database; a solo user without a vault gets "".
    void logInByAccountKind_data()
    {
        QTest::addColumn<bool>("company");
        QTest::newRow("company, vault refused") << true;
        QTest::newRow("solo") << false;
    }
    void logInByAccountKind()
    {
        QFETCH(bool, company);
        SignInWorld &w = *m_world;
        const QString uid = w.cloud.identity().addAccount("bo@acme.test", "pw-Bo-7", "Bo", true);
        w.cloud.documents().putDocument(
            "users/" + uid,
            {{"email", typed::string("bo@acme.test")}, {"company_id", typed::string(company ? "c1" : "")}});
        fakecloud::FunctionsService::CannedReply refused;
        refused.status = 400;
        refused.body = R"({"error":{"status":"FAILED_PRECONDITION","message":"no company key"}})";
        w.cloud.functions().setReply("getMyCompanyVault", refused);
        TsAppState::instance().sessionKey = QStringLiteral("earlier");

        w.router().pushNamed("auth_3_Login");
        Auth3Login *login = w.page<Auth3Login>();
        QVERIFY(login);
        SignInWorld::type(login, "Email", "bo@acme.test");
        SignInWorld::type(login, "Password", "pw-Bo-7");
        SignInWorld::press(login->loginButton());
        QTRY_COMPARE_WITH_TIMEOUT(w.router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"), 5000);
        QCOMPARE(w.router().locations(), (QStringList{"/", "/auth3Login", "/multiPromptWorkspace"}));
        // The sign-in starts a new session, so the key from before it is gone either way.
        QCOMPARE(TsAppState::instance().sessionKey, QString());
        QCOMPARE(w.takeNotices().contains("Couldn't load workspace, please retry."), company);
        QVERIFY(SQLiteManager::database().path().endsWith("orvane_" + uid + ".db"));
    }

    // A refused request leaves the page as it was; an accepted one adds the page's own
    // notice after the service's and opens a new log-in page.
    void forgotPassword()
    {
        SignInWorld &w = *m_world;
        w.cloud.identity().setEnumerationProtection(false);
        w.cloud.identity().addAccount("cy@example.com", "pw-Cy-1");
        w.router().pushNamed("auth_3_Login");
        w.router().pushNamed("auth_3_ForgotPassword");
        Auth3ForgotPassword *forgot = w.page<Auth3ForgotPassword>();
        QVERIFY(forgot);
        SignInWorld::press(forgot->sendButton());
        QTRY_VERIFY(!forgot->sendButton()->isLoading());
        QCOMPARE(w.takeNotices(), QStringList{"Email required!"});

        SignInWorld::type(forgot, "Your email address...", "nobody@example.com");
        SignInWorld::press(forgot->sendButton());
        QTRY_VERIFY_WITH_TIMEOUT(!forgot->sendButton()->isLoading(), 5000);
        const QStringList refused = w.takeNotices();
        QCOMPARE(refused.size(), 1);
        QVERIFY(refused.first().startsWith("Error: "));
        QCOMPARE(w.router().locations(), (QStringList{"/", "/auth3Login", "/auth3ForgotPassword"}));

        SignInWorld::type(forgot, "Your email address...", "cy@example.com");
        SignInWorld::press(forgot->sendButton());
        QTRY_COMPARE_WITH_TIMEOUT(w.router().locations(),
                                  (QStringList{"/", "/auth3Login", "/auth3ForgotPassword", "/auth3Login"}), 5000);
        QCOMPARE(w.takeNotices(),
                 (QStringList{"Password reset email sent", "Password reset link sent. Check your email."}));
    }

    // A link tapped again while the page it opened shows opens no second page; once that
    // page is popped, the link opens it again.
    void aLinkOpensItsPageOnce()
    {
        SignInWorld &w = *m_world;
        w.router().pushNamed("auth_3_Login");
        QWidget *link = linkOf(w.page<Auth3Login>(), "l20mju52");
        const QStringList opened{"/", "/auth3Login", "/auth3ForgotPassword"};
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(w.router().locations(), opened);
        w.router().pop();
        QTRY_VERIFY(!isPressRunning(link));
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(w.router().locations(), opened);
    }

    // A double-click on the back arrow of the forgot-password page, reached through the
    // links as a user reaches it, goes back one page: the page that fades out takes
    // no second click.
    void doubleClickOnBackGoesBackOnePage()
    {
        SignInWorld &w = *m_world;
        QWidget *window = &w.shell.mainWindow();
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        appTimings().animationsEnabled = true;
        QTest::mouseClick(linkOf(w.page<Auth3Create>(), "ef9kuqiy"), Qt::LeftButton);
        QTRY_VERIFY(w.page<Auth3Login>());
        QTest::mouseClick(linkOf(w.page<Auth3Login>(), "l20mju52"), Qt::LeftButton);
        QTRY_VERIFY(w.page<Auth3ForgotPassword>());
        QWidget *forgot = w.router().currentPage();
        // Clicked where it rests once the card's entrance is over.
        QTRY_VERIFY(!forgot->findChild<EffectsView *>()->controller()->isRunning());
        auto *arrow = forgot->findChild<TsBackButton *>();
        const QPoint at = arrow->mapTo(window, arrow->rect().center());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(w.router().locations(), (QStringList{"/", "/auth3Login"}));
        QVERIFY(w.page<Auth3Login>());
    }

    // The page's own sign-in does not rebuild the routes, and a refused sign-in leaves
    // no hold behind that would swallow the next real event.
    void ownSignInDoesNotRefreshTheRouter()
    {
        SignInWorld &w = *m_world;
        const QString uid = w.cloud.identity().addAccount("di@example.com", "pw-Di-1", "Di", true);
        w.router().pushNamed("auth_3_Login");
        Auth3Login *login = w.page<Auth3Login>();
        QSignalSpy refreshes(&w.router(), &TsRouter::refreshed);
        SignInWorld::type(login, "Email", "di@example.com");
        SignInWorld::type(login, "Password", "wrong");
        SignInWorld::press(login->loginButton());
        QTRY_VERIFY_WITH_TIMEOUT(!login->loginButton()->isLoading(), 5000);
        SignInWorld::type(login, "Password", "pw-Di-1");
        SignInWorld::press(login->loginButton());
        QTRY_COMPARE_WITH_TIMEOUT(w.router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"), 5000);
        // Once the sign-in's event has reached the router's notifier, a refresh it asked
        // for would run at the next turn of the event loop.
        const AppStateNotifier &notifier = AppStateNotifier::instance();
        QTRY_VERIFY_WITH_TIMEOUT(notifier.authUser() && notifier.authUser()->uid == uid, 5000);
        QCoreApplication::processEvents();
        QCOMPARE(refreshes.size(), 0);

        // A sign-out from elsewhere is a real event: the routes are rebuilt.
        PlatformServices::identity().signOut();
        QTRY_VERIFY_WITH_TIMEOUT(refreshes.size() > 0, 5000);
    }

    // The network goes while connections to the services are kept open for reuse, and
    // comes back: a log-in meanwhile fails, and the first press afterwards gets in at once
    // rather than wait out the time-out on a connection that died with the network.
    void theFirstLogInOnceTheNetworkIsBackGetsIn()
    {
        NetworkRelay relay;
        m_world.reset();
        m_world = std::make_unique<SignInWorld>(relay.port());
        SignInWorld &w = *m_world;
        relay.setTarget(w.cloud.server().port());
        w.cloud.identity().addAccount("ed@example.com", "pw-Ed-5", "Ed", true);
        // Requests at once leave open connections behind, as the app's own use does.
        std::vector<QCoro::Task<>> resets;
        for (int i = 0; i < 3; ++i)
            resets.push_back(PlatformServices::identity().sendPasswordResetEmail(QStringLiteral("ed@example.com")));
        for (QCoro::Task<> &reset : resets)
            awaitTask(std::move(reset));

        relay.cut();
        w.router().pushNamed("auth_3_Login");
        Auth3Login *login = w.page<Auth3Login>();
        SignInWorld::type(login, "Email", "ed@example.com");
        SignInWorld::type(login, "Password", "pw-Ed-5");
        SignInWorld::press(login->loginButton());
        QTRY_VERIFY_WITH_TIMEOUT(!login->loginButton()->isLoading(), 10000);
        QCOMPARE(w.takeNotices(), QStringList{"Error: The sign-in service did not answer in time."});

        relay.restore();
        SignInWorld::press(login->loginButton());
        // Well within the service's time-out of 3 s.
        QTRY_COMPARE_WITH_TIMEOUT(w.router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"), 2000);
        QVERIFY(w.takeNotices().isEmpty());
    }

private:
    // The page's link whose words are the text of linkKey.
    static QWidget *linkOf(QWidget *page, const char *linkKey)
    {
        const QString words = TsLocalizations::of(page).getText(QString::fromLatin1(linkKey));
        for (QLabel *label : page ? page->findChildren<QLabel *>() : QList<QLabel *>())
            if (label->accessibleName().endsWith(words))
                return label;
        qFatal("no link %s", linkKey);
    }

    // Whether the screen shows the line's colour somewhere down the middle of the page's
    // dividing line. The window's screen image, not a fresh render of the widgets.
    static bool showsDivider(QWidget *page, const QColor &line)
    {
        QWidget *divider = page ? page->findChild<QWidget *>(QStringLiteral("authDivider")) : nullptr;
        if (!divider)
            return false;
        QWidget *window = page->window();
        const QImage image = window->screen()->grabWindow(window->winId()).toImage();
        const qreal ratio = window->devicePixelRatio();
        for (int y = 0; y < divider->height(); ++y) {
            const QPoint at = divider->mapTo(window, QPoint(divider->width() / 2, y)) * ratio;
            if (image.rect().contains(at) && image.pixelColor(at) == line)
                return true;
        }
        return false;
    }

    std::unique_ptr<SignInWorld> m_world;
};

QTEST_MAIN(TestSignInPages)
#include "tst_sign_in_pages.moc"
