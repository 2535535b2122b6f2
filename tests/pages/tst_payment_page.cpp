/*
 * Drives the purchase screen through its widgets and checks what it shows, what it sends to the
 * fake cloud and where the router ends up. Tests of the credit column share one page and one
 * signed-in session, which init() builds afresh and cleanup() takes down. Tests whose name starts
 * with "road" get neither: they build a whole shell of their own and follow a purchase or a plan
 * choice across screens. Most checks go through notices, which takeNotices() reads and clears, so
 * a later check sees just what came after. Debounced typing and cloud answers arrive through the
 * event loop, so they are awaited with the QTRY macros or a signal spy.
 */
#include "app_timings.h"
#include "await_outcome.h"
#include "company_world.h"
#include "components/balance_card/balance_card.h"
#include "components/corp_card/corp_card.h"
#include "components/corp_card_full/corp_card_full.h"
#include "components/package_card/package_card.h"
#include "fake_url_opener.h"
#include "identity_client.h"
#include "next_signal.h"
#include "pages/payment_page/corporate_plans_column.h"
#include "pages/payment_page/credit_column.h"
#include "pages/payment_page/payment_page_widget.h"
#include "platform_services.h"
#include "screen_shots.h"
#include "sign_in_world.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_drop_down.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_appearance.h"
#include "tessel/ts_button.h"
#include "workspace_session.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace typed = fakecloud::typed;

// Holds a running handler until the test lets it go.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // A signal is not stored: it resumes a handler already waiting for it, and is lost when none
    // waits yet.
    void opened();
};

namespace {

// Reads the notices in the order they are shown by hiding one after another until the bar is
// empty, so a second call gives just what has come since. A context without a bar gives an empty
// list. The loop counts on hideNotice() taking effect at once; otherwise it would list the same
// text again.
QStringList takeNotices(QWidget *context)
{
    QStringList texts;
    NoticeBarHost *bar = NoticeBarHost::forContext(context);
    while (bar && bar->isShowing()) {
        texts.append(bar->text());
        bar->hideNotice();
    }
    return texts;
}

// The titles of the marked package cards.
QStringList markedPackages(const CreditColumn &column)
{
    // Gives a list rather than a single title, so that a comparison with one title also fails when
    // a second card is marked by mistake. With no card marked it is empty.
    QStringList titles;
    for (const PackageCard *card : column.packageCards()) {
        if (card->isSelected())
            titles.append(card->title());
    }
    return titles;
}

// Finds a card by its exact title, so it depends on the language shown. An unknown title ends the
// whole test program through qFatal(), which is why callers use the result without a null check.
PackageCard *packageCard(const CreditColumn &column, const QString &title)
{
    for (PackageCard *card : column.packageCards()) {
        if (card->title() == title)
            return card;
    }
    qFatal("no package %s", qPrintable(title));
}

// Signs a verified individual user in; the gate then pushes the purchase screen.
PaymentPage *signInSolo(SignInWorld &w, const QString &email)
{
    // The account signs in with a fixed address, whatever the caller passes; the email argument
    // goes only into the user's record below. That lets a test give the record a free-mail address
    // while signing in stays the same.
    const QString uid = w.cloud.identity().addAccount(QStringLiteral("eve@acme.test"), QStringLiteral("pw-Eve-1"),
                                                      QStringLiteral("Eve Stone"), true);
    // The record's path needs the uid, so the account comes first. Both must exist before the
    // sign-in, which makes the gate look for this user.
    w.cloud.documents().putDocument(QStringLiteral("users/") + uid,
                                    {{QStringLiteral("email"), typed::string(email)},
                                     {QStringLiteral("display_name"), typed::string(QStringLiteral("Eve Stone"))},
                                     {QStringLiteral("account_type"), typed::string(QStringLiteral("orvane_solo"))},
                                     {QStringLiteral("balance"), typed::real(0)}});
    awaitTask(PlatformServices::identity().signInWithEmailAndPassword(QStringLiteral("eve@acme.test"),
                                                                      QStringLiteral("pw-Eve-1")));
    // On failure the QTRY macros return without a value, which a function returning a pointer
    // cannot do, so the wait sits in a lambda. A timeout is recorded as a failure but leaves only
    // the lambda: the line below still runs.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(w.router().currentRouteName(), QStringLiteral("PaymentPage"), 10000); }();
    return w.page<PaymentPage>();
}

// The labels are looked up in the language shown at the moment of the call, in the order of the
// card's positions 0 to 2. After a language switch call it again: the positions hold, the texts do
// not.
QStringList seatRanges()
{
    const TsLocalizations texts = TsLocalizations::of(nullptr);
    return {texts.getText(QStringLiteral("3cvm0lfh")), texts.getText(QStringLiteral("ot6kd5jm")),
            texts.getText(QStringLiteral("blt2lf2u"))};
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just each test, so rows do not share
// a page or a session. The values in appTimings() are global and do outlive a row.
class TestPaymentPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceSession> m_session;
    // Declared after the session so that it is also destroyed before it when cleanup() has not
    // run.
    std::unique_ptr<PaymentPage> m_page;

    // Valid only where init() has built the page; in a "road" test m_page is null.
    CreditColumn &credit() { return *m_page->creditColumn(); }

    // Replaces the whole text in one step, without the states in between that single key presses
    // would give.
    void typeAmount(const QString &text) { credit().customAmountField()->setText(text); }

private slots:
    // The credit column alone, with a signed-in individual user whose balance is $10.
    void init()
    {
        // The name alone decides: a new test that starts with "road" gets no page and must make
        // its own world, and one that uses credit() must not start that way.
        if (QByteArray(QTest::currentTestFunction()).startsWith("road"))
            return;
        // The session has to stand before the page is made, since the page shows the signed-in
        // user's balance.
        m_session = std::make_unique<WorkspaceSession>();
        // Short, so that the tests need not wait long. Setting it here also undoes the 60000 that
        // checkoutTakesTheAmountJustTyped() leaves behind, before the next test that types.
        appTimings().customAmountDebounceMs = 30;
        m_page = std::make_unique<PaymentPage>();
        m_page->resize(1280, 800);
        m_page->show();
    }
    // The page goes first, while the session it was built on still exists. After a "road" test
    // both pointers are null and the resets do nothing.
    void cleanup()
    {
        m_page.reset();
        m_session.reset();
    }

    void opensOnTwentyFiveAndClaimsTheStarterCredit()
    {
        // The first figure is the credit bought, the last what is paid: 25.00 + 5.39 = 30.39. No
        // package is marked at this opening amount.
        QCOMPARE(credit().summaryTexts(), (QStringList{"$25.00", "$5.39", "$30.39"}));
        QCOMPARE(markedPackages(credit()), QStringList());
        QCOMPARE(credit().balanceCard()->balanceText(), QStringLiteral("$10.00"));
        QVERIFY(!credit().isShowingStarterCredit());
        // Delivers the pending layout requests before measuring, so that the place is the settled
        // one. The repeats catch requests that an earlier pass sets off in the widgets around it.
        const auto placeOf = [this](QWidget *widget) {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return widget->mapTo(m_page.get(), QPoint());
        };
        const QPoint checkoutPlace = placeOf(credit().checkoutButton());

        // The granted credit shows in the balance at once, its line at the next rebuild,
        // in a place kept for it: nothing below moves under the pointer.
        QSignalSpy claimed(m_page.get(), &PaymentPage::starterCreditClaimEnded);
        // wait() counts only a signal that comes while it waits, so nothing before this line may
        // run the event loop long enough for the claim to end.
        QVERIFY(claimed.wait(5000));
        QTRY_COMPARE_WITH_TIMEOUT(credit().balanceCard()->balanceText(), QStringLiteral("$15.00"), 5000);
        // The balance has already risen from $10 to $15 here, yet the line is still missing; the
        // click below causes the rebuild that brings it.
        QVERIFY(!credit().isShowingStarterCredit());
        QTest::mouseClick(packageCard(credit(), QStringLiteral("Popular")), Qt::LeftButton);
        QCOMPARE(markedPackages(credit()), QStringList{QStringLiteral("Popular")});
        QCOMPARE(credit().summaryTexts(), (QStringList{"$35.00", "$7.43", "$42.43"}));
        QVERIFY(credit().isShowingStarterCredit());
        QCOMPARE(credit().starterCreditText(), QStringLiteral("US$5 Starter Credit Applied"));
        // Compares with the place measured before the claim, when the line was not yet shown.
        QCOMPARE(placeOf(credit().checkoutButton()), checkoutPlace);
    }

    void customAmount_data()
    {
        // Text that gives no finite number falls back to $20 without a notice: "abc", an empty
        // field, "nan", and "1e400", which is beyond the range of a double. A number below 20 is
        // kept as typed but brings the notice, so 15 shows as $15.00. Blanks around the number are
        // ignored.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownCredit");
        QTest::addColumn<QStringList>("notices");
        const QStringList none;
        QTest::newRow("no number") << "abc"
                                   << "$20.00" << none;
        QTest::newRow("cleared") << ""
                                 << "$20.00" << none;
        QTest::newRow("below the minimum") << "15"
                                           << "$15.00" << QStringList{"Minimum amount is $20."};
        // The amount equals that of the Starter package, yet its card must stay unmarked, because
        // the amount was typed and not tapped.
        QTest::newRow("exactly the minimum marks no package") << "20"
                                                              << "$20.00" << none;
        QTest::newRow("nan") << "nan"
                             << "$20.00" << none;
        QTest::newRow("overflowing") << "1e400"
                                     << "$20.00" << none;
        QTest::newRow("grouped thousands") << " 1234.5 "
                                           << "$1,234.50" << none;
    }
    void customAmount()
    {
        QFETCH(QString, text);
        QFETCH(QString, shownCredit);
        QFETCH(QStringList, notices);
        typeAmount(QStringLiteral("99")); // so that every row changes the text
        typeAmount(text);
        // Turns true only once the debounce has passed and the text has been taken; the checks
        // below would otherwise see the opening $25.
        QTRY_VERIFY(m_page->model().customAmountInUse);
        QCOMPARE(credit().summaryTexts().first(), shownCredit);
        // Checked on the model as well, because the shown text alone would not prove that "nan"
        // and "1e400" were kept out of later sums.
        QVERIFY(std::isfinite(m_page->model().creditAmount));
        QCOMPARE(markedPackages(credit()), QStringList());
        QVERIFY(credit().customAmountField()->styleSheet().contains(QStringLiteral("#ffe99542")));
        QCOMPARE(takeNotices(m_page.get()), notices);
    }

    // The largest amounts with a finite total are taken as typed; their figures must not
    // widen the column past its checkout button.
    void aHugeAmountKeepsTheCheckoutInView()
    {
        // Below the largest double, about 1.8e308, with room left for the charge added on top, so
        // the total stays finite.
        typeAmount(QStringLiteral("1e308"));
        QTRY_VERIFY(m_page->model().customAmountInUse);
        QCOMPARE(m_page->model().creditAmount, 1e308);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The column must not be wider than the widget that holds it; the layout passes above let
        // the long figures take effect first.
        QVERIFY(credit().width() <= credit().parentWidget()->width());
    }

    void belowTheMinimumTheCheckoutCallsNothing()
    {
        typeAmount(QStringLiteral("15"));
        QTRY_VERIFY(m_page->model().customAmountInUse);
        // The colours are read before takeNotices(), which hides the bar and with it the notice
        // they belong to.
        QCOMPARE(NoticeBarHost::forContext(m_page.get())->backgroundColor(), TesselTheme::of(m_page.get()).error());
        QCOMPARE(NoticeBarHost::forContext(m_page.get())->textColor(), TesselTheme::of(m_page.get()).primaryText());
        takeNotices(m_page.get());
        SignInWorld::press(credit().checkoutButton());
        // The button shows loading while its handler runs, so the notices and the request list are
        // looked at after it has ended.
        QTRY_VERIFY(!credit().checkoutButton()->isLoading());
        QCOMPARE(takeNotices(m_page.get()),
                 QStringList{QStringLiteral("Minimum deposit is $20. Please select a higher package.")});
        QVERIFY(m_session->cloud().server().requestsTo("/createCreditCheckoutSession").isEmpty());
    }

    // The last thing the user did decides: a package tapped while an amount is still
    // being typed wins over it.
    void aPackageTappedWhileTypingWins()
    {
        typeAmount(QStringLiteral("60"));
        QTest::mouseClick(packageCard(credit(), QStringLiteral("Starter")), Qt::LeftButton);
        // At 30 ms this waits 150 ms, well past the moment when the typed 60 would have replaced
        // the package's 20.
        QTest::qWait(5 * appTimings().customAmountDebounceMs); // nothing to wait for: the typing was dropped
        QCOMPARE(m_page->model().creditAmount, 20.0);
        QVERIFY(!m_page->model().customAmountInUse);
        QCOMPARE(markedPackages(credit()), QStringList{QStringLiteral("Starter")});
    }

    // Checkout pressed before the typing's wait is over takes the amount just typed, with
    // its notice when it is too small.
    void checkoutTakesTheAmountJustTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<double>("sent"); // 0: nothing
        // The request carries the 60 just typed. The notice comes from the empty address that the
        // test makes the service answer with, which ends the checkout without opening a page.
        QTest::newRow("enough") << "60" << QStringList{"Couldn't start checkout."} << 60.0;
        // Two notices in this order: the first from taking the typed amount, the second from the
        // checkout refusing it. No request goes out.
        QTest::newRow("too little") << "15"
                                    << QStringList{"Minimum amount is $20.",
                                                   "Minimum deposit is $20. Please select a higher package."}
                                    << 0.0;
    }
    void checkoutTakesTheAmountJustTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, notices);
        QFETCH(double, sent);
        m_session->cloud().functions().setResult(QStringLiteral("createCreditCheckoutSession"),
                                                 QJsonObject{{QStringLiteral("checkoutUrl"), QString()}});
        // A minute, far longer than the test waits, so the debounce cannot fire by itself: only
        // the press can make the page take the typed text.
        appTimings().customAmountDebounceMs = 60000;
        typeAmount(typed);
        SignInWorld::press(credit().checkoutButton());
        QTRY_VERIFY(!credit().checkoutButton()->isLoading());
        QCOMPARE(takeNotices(m_page.get()), notices);
        QVERIFY(m_page->model().customAmountInUse);
        const QList<fakecloud::HttpRequest> calls = m_session->cloud().server().requestsTo(
            "/createCreditCheckoutSession");
        QCOMPARE(calls.size(), sent > 0 ? 1 : 0);
        if (sent > 0)
            QCOMPARE(calls.first().jsonBody().value("data").toObject().value("creditAmount").toDouble(), sent);
    }

    // Against the whole shell: the checkout page opens in the browser, is paid there, and
    // the balance on the purchase screen follows.
    void roadOfACreditPurchase_data()
    {
        // Any other text, the empty one included, is sent back as the checkout address, except "no
        // browser", which leaves the service alone and makes the system refuse the link.
        QTest::addColumn<QString>("answer"); // "-": the service's own
        QTest::newRow("paid in the browser") << "-";
        QTest::newRow("empty address") << "";
        QTest::newRow("address no browser opens") << "javascript:alert(1)";
        QTest::newRow("page not over https") << "http://pay.example/checkout/1";
        QTest::newRow("no browser on the machine") << "no browser";
    }
    void roadOfACreditPurchase()
    {
        QFETCH(QString, answer);
        SignInWorld w;
        QPointer<PaymentPage> page = signInSolo(w, QStringLiteral("eve@acme.test"));
        QVERIFY(page);
        BalanceCard *balance = page->creditColumn()->balanceCard();
        // Waiting for this credit first fixes the starting point: the record begins at 0, so the
        // balance is $5.00 before anything is bought.
        QTRY_COMPARE_WITH_TIMEOUT(balance->balanceText(), QStringLiteral("$5.00"), 5000); // the starter credit
        const bool noBrowser = answer == QLatin1String("no browser");
        if (noBrowser)
            w.shell.urlOpener().result = false; // the system takes no link
        else if (answer != QLatin1String("-"))
            w.cloud.functions().setResult(QStringLiteral("createCreditCheckoutSession"),
                                          QJsonObject{{QStringLiteral("checkoutUrl"), answer}});

        SignInWorld::press(page->creditColumn()->checkoutButton());
        QTRY_COMPARE_WITH_TIMEOUT(w.cloud.server().requestsTo("/createCreditCheckoutSession").size(), 1, 5000);
        const QJsonObject sent = w.cloud.server().requestsTo("/createCreditCheckoutSession").first().jsonBody();
        // The credit itself is sent, not the total with its charge: 25, where the summary shows
        // $30.39 to pay.
        QCOMPARE(sent.value(QStringLiteral("data")).toObject().value(QStringLiteral("creditAmount")).toDouble(), 25.0);
        if (answer != QLatin1String("-")) {
            // No page opened, whether the address is empty, one we will not open, or the
            // machine has no browser: the screen stays and says so.
            QTRY_VERIFY(!page->creditColumn()->checkoutButton()->isLoading());
            QCOMPARE(w.takeNotices(), QStringList{QStringLiteral("Couldn't start checkout.")});
            QCOMPARE(w.router().currentRouteName(), QStringLiteral("PaymentPage"));
            // With no browser the address is a good one, so it reaches the opener once and is
            // turned down there. The other addresses are refused before the opener is asked.
            QCOMPARE(w.shell.urlOpener().opened.size(), noBrowser ? 1 : 0);
            // A checkout that did not open must leave no address behind in the model.
            QCOMPARE(page->model().checkoutUrl, std::nullopt);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(w.router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"), 5000);
        QCOMPARE(w.shell.urlOpener().opened.size(), 1);
        const QUrl checkoutPage = w.shell.urlOpener().opened.first();
        QVERIFY(checkoutPage.toString().startsWith(w.cloud.server().origin() + QStringLiteral("/checkout/")));
        // The purchase screen is still alive under the workspace, so its model can be read after
        // the route has changed.
        QCOMPARE(page->model().checkoutUrl, std::optional(checkoutPage.toString()));

        // The user presses Pay on the page: it posts to its own address.
        QNetworkAccessManager browser;
        QNetworkRequest pay(checkoutPage);
        pay.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        std::unique_ptr<QNetworkReply> reply(browser.post(pay, QByteArray()));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The reply finishes through the event loop, which runs only from here, so the spy made
        // just above cannot miss it.
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // 0 at the start + 5 starter credit + 25 bought = 30. The balance has to follow without
        // the test touching the screen.
        QTRY_COMPARE_WITH_TIMEOUT(balance->balanceText(), QStringLiteral("$30.00"), 5000);
    }

    // Quick choices of seat range reach the card's handler one at a time: of three made
    // while the first is handled, the first and then the last, which the card shows; the
    // last is still handed over when the card is gone by then.
    void seatRangeChoicesEndOnTheLast_data()
    {
        QTest::addColumn<bool>("cardGoes");
        QTest::newRow("card stays") << false;
        QTest::newRow("card gone") << true;
    }
    void seatRangeChoicesEndOnTheLast()
    {
        // The gate and both records are declared before the card, so they outlive it and the
        // handler can still use them when the card is gone.
        QFETCH(bool, cardGoes);
        Gate gate;
        QStringList handed;
        QString stored;
        auto card = std::make_unique<CorpCard>(nullptr, [&](QString seatRange) -> QCoro::Task<void> {
            // Noted on entry, while stored is set only after the gate: handed tells which choices
            // were begun, stored which one was finished last.
            handed.append(seatRange);
            co_await nextSignal(&gate, &Gate::opened);
            stored = seatRange;
        });
        const QStringList ranges = seatRanges();
        // No event loop runs between the choices, so 1 is handed over and waits at the gate, 2 is
        // replaced by 0 before its turn, and 0 is left as the next.
        for (int index : {1, 2, 0})
            card->dropDown()->chooseEntry(ranges.at(index));
        QCOMPARE(handed, QStringList{ranges.at(1)});
        // The card shows the last choice and its price at once, without waiting for the handler
        // that is still busy with the first.
        QCOMPARE(card->dropDown()->shownText(), ranges.at(0));
        QCOMPARE(card->price(), QStringLiteral("$145"));
        if (cardGoes)
            card.reset();
        emit gate.opened();
        // The second handling must have begun, and so be waiting at the gate, before the gate is
        // opened again; an earlier signal would reach nobody and the handler would hang.
        QTRY_COMPARE(handed.size(), 2);
        emit gate.opened();
        QTRY_COMPARE(stored, ranges.at(0));
        QCOMPARE(handed, (QStringList{ranges.at(1), ranges.at(0)}));
        if (card)
            QCOMPARE(card->seatRangeIndex(), 0);
    }

    // The Team card keeps the chosen position, so its plan holds in either language and
    // across a switch; a tap opens the onboarding with that plan.
    void roadToACorporatePlan_data()
    {
        QTest::addColumn<QString>("language");
        // For a fixed card the number less 3 is its index: 5 gives fixedCards().at(2), the
        // Enterprise Plus card.
        QTest::addColumn<int>("seatRange");    // -1: left at the first; 3..5: a fixed card instead
        QTest::addColumn<QString>("switchTo"); // language shown before the tap, "" none
        QTest::addColumn<QString>("price");
        // Compared as a whole, so the order of the parameters counts too. The yearly price is
        // eleven times the monthly one: 145 x 11 = 1595, 2999 x 11 = 32989.
        QTest::addColumn<QString>("query");
        QTest::newRow("English, first range") << "en" << -1 << ""
                                              << "$145"
                                              << "selectedPlan=145&selectedPlanYearly=1595&planKey=team_one";
        QTest::newRow("English, second range") << "en" << 1 << ""
                                               << "$290"
                                               << "selectedPlan=290&selectedPlanYearly=3190&planKey=team_two";
        QTest::newRow("Arabic, first range") << "ar" << 0 << ""
                                             << "$145"
                                             << "selectedPlan=145&selectedPlanYearly=1595&planKey=team_one";
        QTest::newRow("Arabic, third range") << "ar" << 2 << ""
                                             << "$435"
                                             << "selectedPlan=435&selectedPlanYearly=4785&planKey=team_three";
        QTest::newRow("second range, then Arabic") << "en" << 1 << "ar"
                                                   << "$290"
                                                   << "selectedPlan=290&selectedPlanYearly=3190&planKey=team_two";
        QTest::newRow("Enterprise Plus") << "en" << 5 << ""
                                         << "$2999"
                                         << "selectedPlan=2999&selectedPlanYearly=32989&planKey=enterprise_plus";
    }
    void roadToACorporatePlan()
    {
        QFETCH(QString, language);
        QFETCH(int, seatRange);
        QFETCH(QString, switchTo);
        QFETCH(QString, price);
        QFETCH(QString, query);
        SignInWorld w;
        // Set before the sign-in, so that the page is built in this language from the start.
        TsAppearance::instance()->setLocale(language);
        QPointer<PaymentPage> page = signInSolo(w, QStringLiteral("eve@acme.test"));
        CorpCard *team = page->plansColumn()->teamCard();
        QCOMPARE(team->price(), QStringLiteral("$145"));
        QCOMPARE(team->dropDown()->shownText(), seatRanges().first());
        PlanCardFrame *tapped = team;
        if (seatRange >= 3) {
            // The Team card is left untouched in this case.
            tapped = page->plansColumn()->fixedCards().at(seatRange - 3);
        } else if (seatRange >= 0) {
            // The drop-down takes its own taps: opening it opens no plan.
            QTest::mouseClick(team->dropDown(), Qt::LeftButton);
            QVERIFY(team->dropDown()->isMenuOpen());
            team->dropDown()->chooseEntry(seatRanges().at(seatRange));
            // Still on the purchase screen after the menu was opened and an entry chosen, so
            // neither counted as a tap on the card.
            QCOMPARE(w.router().currentRouteName(), QStringLiteral("PaymentPage"));
        }
        if (!switchTo.isEmpty()) {
            TsAppearance::instance()->setLocale(switchTo);
            team = page->plansColumn()->teamCard();
            // seatRanges() is read anew here and gives the labels of the new language, so this
            // compares the kept position and not the old text.
            QCOMPARE(team->dropDown()->shownText(), seatRanges().at(seatRange));
        }
        QCOMPARE(tapped->price(), price);
        // Presses near the lower edge, because a click without a position goes to the middle of
        // the widget, where it could hit something the card holds, such as the drop-down.
        QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(tapped->width() / 2, tapped->height() - 8));
        QTRY_COMPARE(w.router().currentRouteName(), QStringLiteral("CorporateOnboarding"));
        QCOMPARE(w.router().location(), QStringLiteral("/corporateOnboarding?") + query);
        QCOMPARE(w.takeNotices(), QStringList());
    }

    void roadRefusesAFreeMailAddress()
    {
        SignInWorld w;
        // Capitals and a trailing blank are there on purpose: the check of the domain must see
        // through both.
        QPointer<PaymentPage> page = signInSolo(w, QStringLiteral("Eve.Stone@GMAIL.COM "));
        const QList<PlanCardFrame *> cards{page->plansColumn()->teamCard(), page->plansColumn()->fixedCards().first()};
        for (PlanCardFrame *card : cards) {
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 8));
            // Read right after the click without waiting, so this refusal has to come at once.
            // Taking the notice also clears the bar for the next card.
            QCOMPARE(w.takeNotices(), QStringList{QStringLiteral("Corporate plans require a business domain email.")});
        }
        QCOMPARE(w.router().currentRouteName(), QStringLiteral("PaymentPage"));
    }

    // The admin of a company they still run is refused on every plan card (its plan is
    // changed from the profile; the wizard would move them to a second company), whatever
    // its status but "pending_payment": an unpaid company of theirs lets the wizard open,
    // which then goes on with that company. A tap runs alone: one more while it reads the
    // company does nothing.
    void roadRefusesTheAdminOfARunningCompany_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("refused");
        QTest::newRow("active") << "active" << true;
        QTest::newRow("cancelled to the period's end") << "cancel_scheduled" << true;
        QTest::newRow("payment past due") << "past_due" << true;
        // Just one status lets the wizard open; an unknown or empty one counts as a running
        // company.
        QTest::newRow("a status not known here") << "suspended_for_review" << true;
        QTest::newRow("no status") << "" << true;
        QTest::newRow("unpaid") << "pending_payment" << false;
    }
    void roadRefusesTheAdminOfARunningCompany()
    {
        QFETCH(QString, status);
        QFETCH(bool, refused);
        CompanyWorld w;
        // Changes the status alone; the rest of the company that CompanyWorld set up stays.
        w.mergeCompany({{QStringLiteral("subscription_status"), typed::string(status)}});
        w.router().pushNamed(QStringLiteral("PaymentPage"));
        QTRY_VERIFY(w.page<PaymentPage>());
        QPointer<PaymentPage> page = w.page<PaymentPage>();
        // One card of each kind, the Team card and a fixed one, since both must lead to the same
        // check.
        const QList<PlanCardFrame *> cards{page->plansColumn()->teamCard(), page->plansColumn()->fixedCards().last()};
        const auto tap = [](PlanCardFrame *card) {
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 8));
        };
        if (!refused) {
            tap(cards.first());
            // Falls while the first tap is still reading the company, so it is dropped: the
            // location below carries the Team card's plan, not that of the last card.
            tap(cards.last());
            QTRY_COMPARE(w.router().currentRouteName(), QStringLiteral("CorporateOnboarding"));
            QCOMPARE(w.router().location(),
                     QStringLiteral("/corporateOnboarding?selectedPlan=145&selectedPlanYearly=1595&planKey=team_one"));
            QCOMPARE(w.takeNotices(), QStringList());
            return;
        }
        for (PlanCardFrame *card : cards) {
            tap(card);
            tap(card);
            // Waits for the notice, because the company is read first. Two taps must give a single
            // notice, and the next card's tap must work again, so the block on taps has to end
            // with the refusal.
            QCOMPARE(w.awaitNotices(),
                     QStringList{QStringLiteral("Your company already has an active plan. Change "
                                                "it from your profile.")});
            QCOMPARE(w.router().currentRouteName(), QStringLiteral("PaymentPage"));
        }
    }

    // Pictures of the refusal, saved only when ORVANE_SHOTS is set.
    void refusalPictures_data() { addScreenShotRows(); }
    void refusalPictures()
    {
        // Skipped before any world is built, so a normal run spends no time on pictures.
        if (screenShotFolder().isEmpty())
            QSKIP("set ORVANE_SHOTS to a folder to save the purchase screen's pictures");
        QFETCH(QString, language);
        QFETCH(bool, dark);
        CompanyWorld w;
        w.window()->resize(1280, 1000);
        // Applied before the page is pushed, so that it is built in the wanted language and
        // colours.
        applyScreenShotLook(w.window(), language, dark);
        w.router().pushNamed(QStringLiteral("PaymentPage"));
        QTRY_VERIFY(w.page<PaymentPage>());
        CorpCard *team = w.page<PaymentPage>()->plansColumn()->teamCard();
        QTest::mouseClick(team, Qt::LeftButton, {}, QPoint(team->width() / 2, team->height() - 8));
        // The refusal follows a read of the company, so the picture must wait for the notice or it
        // would show the screen without it.
        QTRY_VERIFY_WITH_TIMEOUT(w.notices()->isShowing(), 5000);
        QVERIFY(saveScreenShot(w.window(), QStringLiteral("purchase-refusal"), language, dark));
    }
};

// Makes the main() that creates the application and runs the private slots. The moc file is
// included after it because classes with Q_OBJECT are declared in this source file itself.
QTEST_MAIN(TestPaymentPage)
#include "tst_payment_page.moc"
