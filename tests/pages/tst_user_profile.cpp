/*
 * Tests the profile page from sign-in to the traces a tap leaves on screen, in the fake cloud and
 * on this computer. The usual path is signIn() to store an account and wait for the app to settle,
 * openProfile() to get the loaded page, then clicks on the page's sections. Results are read back
 * from the widgets, the model, the fake server's documents and request log, and the local
 * database, secrets and preferences. init() makes a new world before each data row, and signIn()
 * must come before openProfile(), as the page shows the signed-in user. Much of the work finishes
 * in the event loop after a click, so many checks poll for their result.
 */
#include "app_state.h"
#include "auth/auth_util.h"
#include "await_outcome.h"
#include "backend/firebase/firebase_config.h"
#include "backend/sqlite/sqlite_database.h"
#include "backend/sqlite/sqlite_manager.h"
#include "components/initials_badge/initials_badge.h"
#include "components/profile_stat/profile_stat.h"
#include "components/tap_area/tap_area.h"
#include "custom_code/actions/stores/memory_store.h"
#include "custom_code/actions/update_actions.h"
#include "custom_code/actions/user_folders.h"
#include "dialog_support.h"
#include "document_rest_client.h"
#include "identity_client.h"
#include "identity_rest_client.h"
#include "log_capture.h"
#include "log_categories.h"
#include "pages/payment_page/payment_header.h"
#include "pages/payment_page/payment_page_widget.h"
#include "pages/user_profile/sections/account_deletion_section.h"
#include "pages/user_profile/sections/company_plan_card.h"
#include "pages/user_profile/sections/key_management_panel.h"
#include "pages/user_profile/sections/log_out_row.h"
#include "pages/user_profile/sections/profile_card.h"
#include "pages/user_profile/sections/profile_sidebar.h"
#include "pages/user_profile/sections/profile_updates_row.h"
#include "pages/user_profile/user_profile_widget.h"
#include "platform_services.h"
#include "preferences_store.h"
#include "route_table.h"
#include "screen_shots.h"
#include "sign_in_world.h"
#include "tessel/async_press.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_drop_down.h"
#include "tessel/ts_button.h"
#include "update_checker.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace typed = fakecloud::typed;

namespace {

// The same pair creates the account, signs it in and, after a deletion, is tried once more to
// check that the cloud no longer accepts it.
const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("pw-Ann-1");

// "Yes", "Delete" and the like press that button; "outside" taps the scrim.
void answerDialog(QWidget *window, const QString &answer)
{
    // The dialog may open only after the click has returned to the event loop, so it is waited for
    // before its pointer is taken.
    QTRY_VERIFY(openOverlay(window));
    ModalOverlay *overlay = openOverlay(window);
    if (answer == QLatin1String("outside")) {
        // The point (2, 2) lies in the overlay's corner, clear of the dialog itself, so the tap
        // lands on the scrim.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
        return;
    }
    // Buttons are matched by their whole shown text, case included, so the answer must be spelled
    // as on screen.
    for (TsButton *button : overlay->findChildren<TsButton *>())
        if (button->text() == answer) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button ") + answer));
}

// A router of its own for a tap that pushes a page: "/" shows the page of the app's route
// `screen`, and the route `target` a plain page or, when `fails`, fails to make it, as a
// page whose construction throws would.
std::unique_ptr<TsRouter> routerPushingFrom(const QString &screen, const QString &target, bool fails)
{
    AppStateNotifier &notifier = AppStateNotifier::instance();
    const QList<TsRoute> app = appRoutes(notifier);
    // Returns the route by value, so the path and builder changed below leave the app's own list
    // alone. The name must be in the route table, because the search result is dereferenced
    // directly.
    const auto route = [&app](const QString &name) {
        return *std::find_if(app.cbegin(), app.cend(), [&name](const TsRoute &r) { return r.name == name; });
    };
    // Only the path changes; the route keeps its own name and its real builder, so the page under
    // test is the app's.
    TsRoute root = route(screen);
    root.path = QStringLiteral("/");
    TsRoute pushed = route(target);
    // The throw sits in the inner function, which makes the widget, so the route itself still
    // resolves and the failure comes while the page is made. Both lambdas copy the flag because
    // the router outlives this call.
    pushed.builder = [fails](const TsParameters &) {
        return TsPageContent{"plain", [fails]() -> QWidget * {
                                 if (fails)
                                     throw std::runtime_error("the page could not be made");
                                 return new QWidget;
                             }};
    };
    return std::make_unique<TsRouter>(QList<TsRoute>{root, pushed}, notifier, root.builder, QStringLiteral("/"),
                                      QList<TsRouteObserver *>{});
}

} // namespace

// One object serves all rows, so whatever a row must not inherit belongs in the world, which
// init() and cleanup() replace around it.
class TestUserProfile : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> m_world;
    // The id given by the fake cloud, used for the path of the users document and for the user's
    // local database. It is not cleared between rows, so it is meaningful only after signIn().
    QString m_uid;

    // Valid only between init() and cleanup(), as it dereferences the world without a check.
    SignInWorld &w() { return *m_world; }
    QWidget *window() { return &w().shell.mainWindow(); }

    // A verified account with the given document fields ("-" as the type: no document).
    void signIn(const QString &accountType, QJsonObject fields = {})
    {
        // The name given here belongs to the account, not to the document. It is what the page has
        // to fall back on when there is no document, hence the initials AA in byAccountType().
        m_uid = w().cloud.identity().addAccount(kEmail, kPassword, QStringLiteral("Ann Account"), true);
        if (accountType != QLatin1String("-")) {
            // insert() replaces an existing key, so these values win over the same keys passed by
            // the caller. The caller's own object is untouched because the fields come in by
            // value.
            fields.insert(QStringLiteral("email"), typed::string(kEmail));
            fields.insert(QStringLiteral("account_type"), typed::string(accountType));
            // Claimed long ago: the purchase page, where the gate sends an individual
            // account, must not add the starter credit to the balances under test.
            fields.insert(QStringLiteral("starter_credit_granted"), typed::boolean(true));
            fields.insert(QStringLiteral("starter_credit_amount"), typed::real(0));
            // Stored before the sign-in, so the record that the app loads for the new user is
            // already complete.
            w().cloud.documents().putDocument(QStringLiteral("users/") + m_uid, fields);
        }
        // The end of the sign-in task is not taken as enough: the current uid, the user record and
        // the gate's routing are each waited for in turn. Without a document the record would not
        // arrive, so that wait is left out.
        awaitTask(PlatformServices::identity().signInWithEmailAndPassword(kEmail, kPassword));
        QTRY_COMPARE_WITH_TIMEOUT(currentUserUid(), m_uid, 5000);
        if (accountType != QLatin1String("-"))
            QTRY_VERIFY_WITH_TIMEOUT(currentUserRecord().has_value(), 5000);
        // Let the gate finish its own routing before the profile takes the stack.
        QTRY_VERIFY_WITH_TIMEOUT(w().gateHasRouted(), 5000);
    }

    // The profile page once its load has ended, or null.
    UserProfile *openProfile()
    {
        w().router().goNamed(QStringLiteral("UserProfile"));
        UserProfile *page = w().page<UserProfile>();
        if (!page)
            return nullptr;
        // A page that is still loading after five seconds counts as missing, so callers need only
        // test for null.
        return QTest::qWaitFor([page] { return page->isPageLoadDone(); }, 5000) ? page : nullptr;
    }

    // A chat with an attachment in the user's database; gives the user's database file,
    // its write-ahead log and the chat's media folder.
    QStringList storeUserData() const
    {
        // Writes to whichever database is open, so the user's own must be opened first, as
        // deleteAccount() does.
        SqliteDatabase &db = SQLiteManager::database();
        db.execute(QStringLiteral("INSERT INTO chats (id, title) VALUES (1734567890123, 'Mine')"));
        awaitTask(addMaskWord(QStringLiteral("Secretname")));
        // The folder carries the chat's id as its name, the same number as in the row inserted
        // above.
        const QString media = orvaneUserFolderNow(kOrvaneMediaFolder) + QStringLiteral("/1734567890123");
        QDir().mkpath(media);
        QFile attachment(media + QStringLiteral("/notes.txt"));
        attachment.open(QIODevice::WriteOnly);
        // The file is flushed and closed when it goes out of scope, so it is on disk before the
        // caller goes on.
        attachment.write("private");
        // The database path must stay first: deleteAccount() takes it with first() to check that a
        // refusal leaves the same database open.
        return {db.path(), db.path() + QStringLiteral("-wal"), media};
    }

    // Counts the requests the fake server has received so far, whatever it answered. The slash is
    // part of the match, so a callable whose name merely ends in the same letters is not counted.
    int callsOf(const QString &callable) const
    {
        int count = 0;
        for (const fakecloud::HttpRequest &request : m_world->cloud.server().requests())
            if (request.path.endsWith("/" + callable.toLatin1()))
                ++count;
        return count;
    }

    // One entry for each deletion request, in order of arrival. A callable's arguments travel
    // under "data" in the body, and a request without it gives an empty object, so the number of
    // entries still equals the number of calls.
    QList<QJsonObject> deletionPayloads() const
    {
        QList<QJsonObject> payloads;
        for (const fakecloud::HttpRequest &request : m_world->cloud.server().requests())
            if (request.path.endsWith("/deleteMyAccount"))
                payloads.append(request.jsonBody().value(QStringLiteral("data")).toObject());
        return payloads;
    }

private slots:
    // Qt Test calls this before each data row, not only before each test function, so every row
    // starts with a new fake cloud.
    void init() { m_world = std::make_unique<SignInWorld>(); }
    // Destroys the old world before the next is built. The assignment in init() alone would
    // construct the new one while the old one was still alive.
    void cleanup() { m_world.reset(); }

    // What the account type decides: the tiles, the type lines, the company card, the
    // key panel after Manage Key, and the balance refresh (individual accounts only).
    void byAccountType_data()
    {
        QTest::addColumn<QString>("accountType"); // "-": no document
        QTest::addColumn<bool>("moneyTiles");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("typeTile");
        QTest::addColumn<bool>("companyParts");
        QTest::addColumn<int>("refreshCalls");
        // Without a document the type tile falls back to "Orvane Solo", while the sidebar's type
        // line stays empty. The amounts passed to signIn() are not stored either, so the balance
        // is $0.00.
        QTest::newRow("no document") << "-" << true << "$0.00"
                                     << "Orvane Solo" << false << 0;
        // Purchased credit of 1234.5 with nothing spent gives $1,234.50. The stored balance of
        // 0.004 would show as $0.00, so this value can come only from the refresh.
        QTest::newRow("solo, from the ledger") << "orvane_solo" << true << "$1,234.50"
                                               << "orvane_solo" << false << 1;
        // The balance is left empty because the tiles are hidden for company accounts and their
        // values are not compared.
        QTest::newRow("member") << "corp_member" << false << ""
                                << "corp_member" << false << 0;
        QTest::newRow("admin") << "corp_admin" << false << ""
                               << "corp_admin" << true << 0;
        // An unknown type gets the money tiles like a solo account but no refresh, so the stored
        // 0.004 stays and rounds to $0.00.
        QTest::newRow("unknown type") << "team_lead" << true << "$0.00"
                                      << "team_lead" << false << 0;
    }
    void byAccountType()
    {
        QFETCH(QString, accountType);
        QFETCH(bool, moneyTiles);
        QFETCH(QString, balance);
        QFETCH(QString, typeTile);
        QFETCH(bool, companyParts);
        QFETCH(int, refreshCalls);
        // The stored balance is stale; the solo refresh recomputes it from the ledger.
        signIn(accountType,
               {{QStringLiteral("balance"), typed::real(0.004)},
                {QStringLiteral("credits_purchased"), typed::real(1234.5)},
                {QStringLiteral("display_name"), typed::string(QStringLiteral("Ann van der Berg"))}});
        UserProfile *page = openProfile();
        QVERIFY(page);
        ProfileCard *card = page->profileCard();
        // isVisibleTo() asks whether the tile would show within the page, so the answer does not
        // depend on the state of the page's own parents.
        QCOMPARE(card->balanceTile()->isVisibleTo(page), moneyTiles);
        QCOMPARE(card->spentTile()->isVisibleTo(page), moneyTiles);
        if (moneyTiles) {
            // Polled, as the tile can still show the stale amount until the refreshed balance has
            // reached the page.
            QTRY_COMPARE_WITH_TIMEOUT(card->balanceTile()->value(), balance, 5000);
            QCOMPARE(card->spentTile()->value(), QStringLiteral("$0.00"));
        }
        QCOMPARE(card->accountTypeTile()->value(), typeTile);
        QCOMPARE(page->sidebar()->typeLine()->accessibleName(), accountType == "-" ? QString() : accountType);
        // "Ann van der Berg" gives AB, the first and the last word; the words between are skipped.
        // Without a document "Ann Account" gives AA.
        QCOMPARE(page->sidebar()->avatar()->text(), accountType == "-" ? QStringLiteral("AA") : QStringLiteral("AB"));
        // The card may be null for an account that has no company plan, so the pointer is tested
        // before its visibility.
        QCOMPARE(card->companyPlanCard() && card->companyPlanCard()->isVisibleTo(page), companyParts);
        QCOMPARE(callsOf(QStringLiteral("refreshMyBalance")), refreshCalls);

        // Manage Key asks for the key panel; only a company admin gets it.
        QVERIFY(!page->keyManagementPanel()->isVisibleTo(page));
        page->sidebar()->manageKeyItem()->click();
        // The request is recorded in the model for every account type. Whether the panel shows is
        // a separate decision, so both are checked.
        QVERIFY(page->model()->showKeyManagement);
        QTRY_COMPARE(page->keyManagementPanel()->isVisibleTo(page), companyParts);
    }

    // Save writes the name and the country and nothing else, and the card shows them as
    // soon as the write is done, long before the next poll of the document.
    void saveProfileWritesNameAndCountryOnly()
    {
        // Replaced before signIn(), so that the user record is followed through this client from
        // the start. The token is fetched by a function at the time of need, since nobody is
        // signed in yet when the client is made.
        PlatformServices::setDocuments(std::make_unique<DocumentRestClient>(
            w().cloud.documentsBaseUrl(), FakeCloudFixture::projectId(),
            []() -> QCoro::Task<QString> { co_return co_await PlatformServices::identity().idToken(false); },
            std::chrono::milliseconds(3000), std::chrono::minutes(10)));
        signIn(QStringLiteral("corp_member"),
               {{QStringLiteral("display_name"), typed::string(QStringLiteral("Ann Old"))},
                {QStringLiteral("country"), typed::string(QStringLiteral("Oman"))},
                {QStringLiteral("phone_number"), typed::string(QStringLiteral("555"))}});
        // Taken before any edit. The phone number is there as a field that the form does not touch
        // and that must come through the save unchanged.
        const QJsonObject before = *w().cloud.documents().document(QStringLiteral("users/") + m_uid);
        UserProfile *page = openProfile();
        QVERIFY(page);
        ProfileCard *card = page->profileCard();
        QCOMPARE(card->nameLine()->text(), QStringLiteral("Ann Old"));
        QVERIFY(!card->savePill()->isVisibleTo(page));

        // Cancel keeps what was typed and chosen for the next edit.
        card->editPill()->click();
        QTRY_VERIFY(card->nameField()->isVisibleTo(page));
        QCOMPARE(card->nameField()->text(), QStringLiteral("Ann Old"));
        QCOMPARE(card->countryDropDown()->currentValue(), QStringLiteral("Oman"));
        card->nameField()->setText(QStringLiteral("Ann New"));
        card->countryDropDown()->chooseEntry(QStringLiteral("Qatar"));
        card->cancelPill()->click();
        QTRY_VERIFY(!card->nameField()->isVisibleTo(page));
        // The card still shows the stored country, so after Cancel the draft lives only in the
        // form's fields.
        QCOMPARE(card->countryLine()->text(), QStringLiteral("Oman"));
        card->editPill()->click();
        QTRY_VERIFY(card->savePill()->isVisibleTo(page));
        QCOMPARE(card->nameField()->text(), QStringLiteral("Ann New"));
        QCOMPARE(card->countryDropDown()->currentValue(), QStringLiteral("Qatar"));

        card->savePill()->click();
        // The wait is five seconds and the client was given ten minutes, so the new name must come
        // from the save itself and not from a later poll.
        QTRY_COMPARE_WITH_TIMEOUT(card->nameLine()->text(), QStringLiteral("Ann New"), 5000);
        QTRY_COMPARE(card->countryLine()->text(), QStringLiteral("Qatar"));
        QVERIFY(!page->model()->editingProfile);
        QCOMPARE(page->sidebar()->nameLine()->accessibleName(), QStringLiteral("Ann New"));
        QJsonObject expected = before;
        expected.insert(QStringLiteral("display_name"), typed::string(QStringLiteral("Ann New")));
        expected.insert(QStringLiteral("country"), typed::string(QStringLiteral("Qatar")));
        // Compares the whole document, so a field that was added, dropped or rewritten by the save
        // fails here, not just a wrong name or country.
        QCOMPARE(*w().cloud.documents().document(QStringLiteral("users/") + m_uid), expected);
    }

    // The rows follow the order of the gates a tap has to pass: the forfeit box, the dialog, then
    // the server's answer. A row stopped at one of the first two has an empty "sent", as no
    // request may leave.
    void deleteAccount_data()
    {
        QTest::addColumn<double>("credit");  // bought credit, which becomes the balance
        QTest::addColumn<int>("ticks");      // taps on the forfeit box
        QTest::addColumn<QString>("server"); // "", "activeCompany", "noConfirmation"
        QTest::addColumn<QString>("answer"); // the dialog's answer; "" for no dialog
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QList<bool>>("sent"); // forfeitAccepted of each call
        QTest::addColumn<bool>("deleted");
        const QString confirm = QStringLiteral("Please confirm that you forfeit\u2026");
        QTest::newRow("a cent, unticked") << 0.01 << 0 << ""
                                          << "" << confirm << QList<bool>{} << false;
        // Two taps bring the box back to unticked, so having ticked it once does not count.
        QTest::newRow("ticked, then unticked") << 5.0 << 2 << ""
                                               << "" << confirm << QList<bool>{} << false;
        QTest::newRow("a cent, forfeited") << 0.01 << 1 << ""
                                           << "Delete"
                                           << "" << QList<bool>{true} << true;
        // The limit is one cent: 0.01 requires the tick, while 0.009 hides the box and the request
        // goes out with forfeitAccepted false.
        QTest::newRow("below a cent") << 0.009 << 0 << ""
                                      << "Delete"
                                      << "" << QList<bool>{false} << true;
        QTest::newRow("cancelled") << 0.0 << 0 << ""
                                   << "Cancel"
                                   << "" << QList<bool>{} << false;
        QTest::newRow("tapped outside") << 0.0 << 0 << ""
                                        << "outside"
                                        << "" << QList<bool>{} << false;
        QTest::newRow("refused: company still running")
            << 0.0 << 0 << "activeCompany"
            << "Delete"
            << "Cancel your company's subscription before you delete your account." << QList<bool>{false} << false;
        // The call itself succeeds but its result says ok is false, which has to count as a
        // failure and leave the account in place.
        QTest::newRow("answer without confirmation")
            << 0.0 << 0 << "noConfirmation"
            << "Delete"
            << "Could not delete the account. Please try again." << QList<bool>{false} << false;
    }
    void deleteAccount()
    {
        QFETCH(double, credit);
        QFETCH(int, ticks);
        QFETCH(QString, server);
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        QFETCH(QList<bool>, sent);
        QFETCH(bool, deleted);
        // A solo account is used because its balance is recomputed from the purchased credit when
        // the page loads, which is how the row's amount reaches the section.
        signIn(QStringLiteral("orvane_solo"), {{QStringLiteral("credits_purchased"), typed::real(credit)}});
        SQLiteManager::openUserDatabase(m_uid);
        const QStringList userFiles = storeUserData();
        // Makes the user the admin of a company with an active subscription, the state in which
        // the server refuses the deletion.
        if (server == QLatin1String("activeCompany"))
            w().cloud.documents().putDocument(
                QStringLiteral("companies/c1"),
                {{QStringLiteral("admin_uid"), typed::string(m_uid)},
                 {QStringLiteral("subscription_status"), typed::string(QStringLiteral("active"))},
                 {QStringLiteral("member_uids"), typed::stringList({m_uid})}});
        else if (server == QLatin1String("noConfirmation"))
            w().cloud.functions().setResult(QStringLiteral("deleteMyAccount"),
                                            QJsonObject{{QStringLiteral("ok"), false}});
        TsAppState::instance().setMaskingEnabled(true); // a switch of the account's, kept on this computer
        UserProfile *page = openProfile();
        QVERIFY(page);
        AccountDeletionSection *section = page->deletionSection();
        // Polled because the box depends on the refreshed balance, which can arrive after the page
        // has loaded.
        QTRY_COMPARE_WITH_TIMEOUT(section->forfeitBox()->isVisibleTo(page), credit >= 0.01, 5000);
        // Comparing doubles exactly works here, as the value is the literal from the data row and
        // has not been calculated with.
        if (credit >= 0.01)
            QCOMPARE(section->remainingCredit()->text(),
                     credit == 5.0 ? QStringLiteral("$5.00") : QStringLiteral("$0.01"));
        for (int i = 0; i < ticks; ++i)
            section->forfeitCheckBox()->click();
        // An odd number of taps leaves the box ticked: 1 gives true, 0 and 2 give false.
        QCOMPARE(page->model()->forfeitAccepted, ticks % 2 == 1);

        section->deleteTile()->click();
        // Without the needed tick the press ends in a notice, which is compared further down, and
        // no dialog opens.
        if (answer.isEmpty()) {
            QVERIFY(!openOverlay(window()));
        } else {
            answerDialog(window(), answer);
            if (sent.isEmpty()) // nothing follows a dismissed dialog
                QTRY_VERIFY(!section->isDeleting());
        }
        if (deleted) {
            QTRY_COMPARE_WITH_TIMEOUT(w().router().currentRouteName(), QStringLiteral("auth_3_Create"), 5000);
            // A single location means that the profile is gone from the stack, so going back
            // cannot return to a deleted account's page.
            QCOMPARE(w().router().locations().size(), 1);
            QVERIFY(!w().cloud.documents().document(QStringLiteral("users/") + m_uid));
            QVERIFY(!w().cloud.identity().checkPassword(kEmail, kPassword));
            QTRY_VERIFY(!loggedIn());
            // The app is back on the database it uses while nobody is signed in, so the user's
            // file is no longer the open one when its absence is checked.
            QVERIFY(SQLiteManager::database().path().endsWith(QStringLiteral("orvane_local.db")));
            // Nothing of the account is left on this computer.
            for (const QString &path : userFiles)
                QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
            // The stored session has to go as well, or a later start could try to resume an
            // account that no longer exists.
            QTRY_VERIFY(!w().secrets.contains(IdentityRestClient::sessionKey(FakeCloudFixture::projectId())));
            // The value in memory and the stored preference are checked separately, because
            // clearing one says nothing about the other.
            QVERIFY(!TsAppState::instance().maskingEnabled());
            QVERIFY(!PlatformServices::preferences().contains(QStringLiteral("ts_maskingEnabled")));
        } else {
            QTRY_VERIFY(!section->isDeleting());
            QCOMPARE(w().router().currentRouteName(), QStringLiteral("UserProfile"));
            QVERIFY(loggedIn());
            QVERIFY(w().cloud.documents().document(QStringLiteral("users/") + m_uid));
            // A refusal touches nothing local.
            for (const QString &path : userFiles)
                QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QCOMPARE(SQLiteManager::database().path(), userFiles.first());
            QVERIFY(w().secrets.contains(IdentityRestClient::sessionKey(FakeCloudFixture::projectId())));
            QVERIFY(TsAppState::instance().maskingEnabled());
        }
        // Compares the full list of notices, so an unexpected extra one fails the row just as a
        // missing one does.
        QCOMPARE(w().takeNotices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QList<bool> flags;
        // A missing or non-boolean flag reads as true, so in the rows that expect false the app
        // must really have sent false.
        for (const QJsonObject &payload : deletionPayloads())
            flags.append(payload.value(QStringLiteral("forfeitAccepted")).toBool(true));
        QCOMPARE(flags, sent);
    }

    // While a deletion runs, more taps on the tile start nothing.
    void deleteTileIgnoresTapsWhileDeleting()
    {
        signIn(QStringLiteral("corp_member"));
        UserProfile *page = openProfile();
        QVERIFY(page);
        AccountDeletionSection *section = page->deletionSection();
        section->deleteTile()->click();
        QTRY_VERIFY(openOverlay(window()));
        // This tap comes while the dialog is open and must not stack a second one on top of it.
        section->deleteTile()->click();
        QCOMPARE(window()->findChildren<ModalOverlay *>().size(), 1);
        // Holds the reply back for 400 ms, which leaves time to tap while the deletion runs. It is
        // queued after the page has loaded and before the answer, so that the deletion is the call
        // it meets.
        w().cloud.functions().queueFault(fakecloud::ReplyFault::delay(400));
        answerDialog(window(), QStringLiteral("Delete"));
        // Waiting for the request to reach the server makes sure that the next tap falls within
        // the running deletion and not before it.
        QTRY_COMPARE(callsOf(QStringLiteral("deleteMyAccount")), 1);
        section->deleteTile()->click();
        QVERIFY(!openOverlay(window()));
        QTRY_COMPARE_WITH_TIMEOUT(w().router().currentRouteName(), QStringLiteral("auth_3_Create"), 5000);
        QCOMPARE(callsOf(QStringLiteral("deleteMyAccount")), 1);
        QCOMPARE(w().takeNotices(), QStringList());
    }

    // The taps that push a page: the avatar of the purchase screen and Payment of the
    // profile. A second tap while the pushed page shows pushes nothing more, and once it is
    // popped the tap pushes again; a page that cannot be made is told.
    void navigationTapsPushOnce_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("fails");
        // Two directions, each with a page that can be made and one that cannot, give four rows.
        for (bool fails : {false, true}) {
            QTest::addRow("profile from the purchase screen%s", fails ? ", fails" : "") << "PaymentPage"
                                                                                        << "UserProfile" << fails;
            QTest::addRow("purchase screen from the profile%s", fails ? ", fails" : "") << "UserProfile"
                                                                                        << "PaymentPage" << fails;
        }
    }
    void navigationTapsPushOnce()
    {
        QFETCH(QString, screen);
        QFETCH(QString, target);
        QFETCH(bool, fails);
        signIn(QStringLiteral("orvane_solo"));
        // A separate router starts with "/" as its only location, so the lists compared below hold
        // nothing from the sign-in's own routing.
        const std::unique_ptr<TsRouter> router = routerPushingFrom(screen, target, fails);
        router->view()->resize(1280, 800);
        router->view()->show();
        QWidget *page = router->currentPage();
        // The purchase page's avatar is found as a tap area within the header, the profile's
        // Payment entry by its object name.
        QAbstractButton *tap = screen == QLatin1String("PaymentPage")
            ? qobject_cast<PaymentPage *>(page)->header()->findChild<TapArea *>()
            : page->findChild<TapArea *>(QStringLiteral("navPayment"));
        QVERIFY(tap);
        const QString pushed = router->namedLocation(target);
        // Must exist before the first tap, because the failing row writes its log line during the
        // press.
        LogCapture log(lcUi());

        tap->click();
        if (fails) {
            // The failed push leaves no location behind, and the press has ended by the time
            // click() returns, so the user can tap again.
            QCOMPARE(router->locations(), QStringList{"/"});
            QVERIFY(!isPressRunning(tap));
            QTRY_VERIFY(w().notices()->isShowing());
            QCOMPARE(w().takeNotices(), QStringList{"Something went wrong. Please try again."});
            // The text after "press failed:" is that of the exception thrown in
            // routerPushingFrom(). Exactly one line is expected, so the failure is neither
            // swallowed nor logged twice.
            QCOMPARE(log.lines().filter(QStringLiteral("press failed: the page could not be made")).size(), 1);
            return;
        }
        // The first press is still running while its page is on the stack, so this tap adds
        // nothing and the list stays at two locations.
        tap->click();
        QCOMPARE(router->locations(), (QStringList{"/", pushed}));
        router->pop();
        // The press ends some time after the pop. Tapping before that would be ignored like the
        // second tap, so its end is awaited.
        QTRY_VERIFY(!isPressRunning(tap));
        tap->click();
        QCOMPARE(router->locations(), (QStringList{"/", pushed}));
        QCOMPARE(w().takeNotices(), QStringList());
        QVERIFY2(log.lines().filter(QStringLiteral("failed")).isEmpty(), qPrintable(log.lines().join('\n')));
    }

    // The feed read: nothing of the page's own; the update service down: the failure.
    void checkForUpdates_data()
    {
        QTest::addColumn<bool>("serviceDown");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("feed read") << false << QStringList();
        QTest::newRow("service down") << true
                                      << QStringList{QStringLiteral(
                                             "Couldn\u2019t check for updates. Please try again later.")};
    }
    void checkForUpdates()
    {
        QFETCH(bool, serviceDown);
        QFETCH(QStringList, notices);
        resetAutoUpdaterForTesting();
        // Works on a copy of the bundled settings and changes only the update address, so the rest
        // of the configuration stays as the app ships it.
        AppConfig config = bundledAppConfig();
        config.updatesBaseUrl = w().cloud.updatesBaseUrl();
        setBundledAppConfig(config);
        // The checker gets three seconds, less than the five the test waits for the button, so a
        // check that times out still ends within the wait.
        PlatformServices::setUpdateChecker(
            std::make_unique<FeedUpdateChecker>(QStringLiteral("1.0.0"), std::chrono::seconds(3)));
        signIn(QStringLiteral("corp_member"));
        UserProfile *page = openProfile();
        QVERIFY(page);
        // Stopped only now, because the sign-in and the page load need the server too.
        if (serviceDown)
            w().cloud.server().stop();
        TsButton *button = page->updatesRow()->checkButton();
        SignInWorld::press(button);
        QTRY_VERIFY_WITH_TIMEOUT(!button->isLoading(), 5000);
        // The result is kept in the model in both cases, while a notice from the page appears only
        // for a failure.
        QCOMPARE(page->model()->updateCheckResult, serviceDown ? QStringLiteral("failed") : QStringLiteral("ok"));
        QCOMPARE(w().takeNotices(), notices);
        // With the server down no read can reach the feed; otherwise one press must cause exactly
        // one read.
        QCOMPARE(w().cloud.updateFeed().feedReads(), serviceDown ? 0 : 1);
    }

    // With the document service down, Save Profile says that nothing was saved and keeps
    // the form open with what was typed.
    void saveProfileFailureIsShown()
    {
        signIn(QStringLiteral("corp_member"),
               {{QStringLiteral("display_name"), typed::string(QStringLiteral("Ann Old"))}});
        UserProfile *page = openProfile();
        QVERIFY(page);
        ProfileCard *card = page->profileCard();
        card->editPill()->click();
        QTRY_VERIFY(card->nameField()->isVisibleTo(page));
        card->nameField()->setText(QStringLiteral("Ann New"));
        // The form is already open and filled, so of the steps here only the save meets the
        // stopped server.
        w().cloud.server().stop();
        card->savePill()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().notices()->isShowing(), 5000);
        QCOMPARE(w().takeNotices(), QStringList{QStringLiteral("Couldn't save your profile. Please try again.")});
        QVERIFY(page->model()->editingProfile);
        QVERIFY(card->nameField()->isVisibleTo(page));
        QCOMPARE(card->nameField()->text(), QStringLiteral("Ann New"));
    }

    // The two ways to decline, the No button and a tap outside, must have the same effect.
    void logOut_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("yes") << "Yes" << true;
        QTest::newRow("no") << "No" << false;
        QTest::newRow("tapped outside") << "outside" << false;
    }
    void logOut()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        signIn(QStringLiteral("corp_member"));
        UserProfile *page = openProfile();
        QVERIFY(page);
        TsAppState &state = TsAppState::instance();
        // Values other than empty and zero, so that finding them empty or zero later proves that
        // the sign-out cleared them.
        state.sessionKey = QStringLiteral("vault");
        state.currentChatId = 7;
        state.currentProjectId = 3;
        page->logOutRow()->logOutChip()->click();
        answerDialog(window(), answer);
        if (signedOut) {
            // Signing out leads to the login page, whereas a deletion leads to the page for
            // creating an account.
            QTRY_COMPARE_WITH_TIMEOUT(w().router().currentRouteName(), QStringLiteral("auth_3_Login"), 5000);
            QCOMPARE(w().router().locations().size(), 1);
            // The user stream passes the sign-out at its next turn.
            QTRY_VERIFY(!loggedIn());
            QCOMPARE(state.sessionKey, QString());
            QCOMPARE(state.currentChatId, qint64(0));
            QCOMPARE(state.currentProjectId, qint64(0));
            QVERIFY(SQLiteManager::database().path().endsWith(QStringLiteral("orvane_local.db")));
        } else {
            QTRY_VERIFY(!openOverlay(window()));
            QCOMPARE(w().router().currentRouteName(), QStringLiteral("UserProfile"));
            QVERIFY(loggedIn());
            // Declining must leave the session values alone; the key stands for them here.
            QCOMPARE(state.sessionKey, QStringLiteral("vault"));
        }
    }

    // Pictures of the whole page for looking at, saved only when ORVANE_SHOTS is set.
    void pictures_data()
    {
        QTest::addColumn<QString>("accountType");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        // Two account types, two languages and two themes make eight pictures, with row names such
        // as "corp_admin-ar-dark".
        for (const char *type : {"orvane_solo", "corp_admin"})
            for (const char *language : {"en", "ar"})
                for (bool dark : {false, true})
                    QTest::addRow("%s-%s-%s", type, language, dark ? "dark" : "light")
                        << QString::fromLatin1(type) << QString::fromLatin1(language) << dark;
    }
    void pictures()
    {
        // Checked before the sign-in, so an ordinary run skips these rows without doing the work.
        if (screenShotFolder().isEmpty())
            QSKIP("set ORVANE_SHOTS to a folder to save the profile's pictures");
        QFETCH(QString, accountType);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        signIn(accountType,
               {{QStringLiteral("display_name"), typed::string(QStringLiteral("Ann Account"))},
                {QStringLiteral("country"), typed::string(QStringLiteral("Jordan"))},
                {QStringLiteral("credits_purchased"), typed::real(42.5)}});
        TsAppState::instance().update([] { TsAppState::instance().userMemoryEnabled = true; });
        UserProfile *page = openProfile();
        QVERIFY(page);
        // Opens the key panel so that it is in the admin's picture. The signal is emitted
        // directly, which needs no mouse position on the sidebar.
        if (accountType == QLatin1String("corp_admin"))
            emit page->sidebar()->findChild<TapArea *>(QStringLiteral("navManageKey"))->clicked();
        // The great height gives the long page room to appear in one picture.
        window()->resize(1280, 2600);
        applyScreenShotLook(window(), language, dark);
        QVERIFY(saveScreenShot(window(), QStringLiteral("profile-") + accountType, language, dark));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it for the test to link.
QTEST_MAIN(TestUserProfile)
#include "tst_user_profile.moc"
