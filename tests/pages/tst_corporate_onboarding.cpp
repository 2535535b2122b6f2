#include "app_state.h"
#include "app_timings.h"
#include "await_outcome.h"
#include "components/api_input/api_input.h"
#include "fake_url_opener.h"
#include "identity_client.h"
#include "log_capture.h"
#include "network_relay.h"
#include "pages/corporate_onboarding/company_step.h"
#include "pages/corporate_onboarding/corporate_onboarding_widget.h"
#include "pages/corporate_onboarding/key_step.h"
#include "pages/corporate_onboarding/payment_step.h"
#include "pages/corporate_onboarding/plan_step.h"
#include "pages/corporate_onboarding/ready_step.h"
#include "pages/corporate_onboarding/step_node.h"
#include "platform_services.h"
#include "screen_shots.h"
#include "sign_in_world.h"
#include "tessel/notice_bar.h"
#include "tessel/tessel_icon_button.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace typed = fakecloud::typed;

namespace {

const QString kEmail = QStringLiteral("ann@acme.com");
const QString kPassword = QStringLiteral("pw-Ann-1");
const QString kKey = QStringLiteral("rk-v1-0123456789abcdefABCD");
const QString kNotConfirmed = QStringLiteral(
    "Your payment has not been confirmed yet. Once you have paid, press Complete Checkout again.");
const QString kActivePlan = QStringLiteral("Your company already has an active plan. Change it from your profile.");

const QueryParameters kTeamOne{{QStringLiteral("selectedPlan"), QStringLiteral("145")},
                               {QStringLiteral("selectedPlanYearly"), QStringLiteral("1595")},
                               {QStringLiteral("planKey"), QStringLiteral("team_one")}};

// A signed-in individual user at a company address, with the wizard opened for a plan
// as the purchase screen opens it. With a relay, the app reaches the cloud through it.
struct OnboardingWorld
{
    explicit OnboardingWorld(const QueryParameters &plan = kTeamOne, NetworkRelay *relay = nullptr)
        : w(relay ? relay->port() : 0)
    {
        if (relay)
            relay->setTarget(w.cloud.server().port());
        uid = w.cloud.identity().addAccount(kEmail, kPassword, QStringLiteral("Ann"), true);
        w.cloud.documents().putDocument(QStringLiteral("users/") + uid,
                                        {{QStringLiteral("account_type"), typed::string(QStringLiteral("orvane_solo"))},
                                         {QStringLiteral("email"), typed::string(kEmail)}});
        awaitTask(PlatformServices::identity().signInWithEmailAndPassword(kEmail, kPassword));
        QTRY_COMPARE_WITH_TIMEOUT(w.router().currentRouteName(), QStringLiteral("PaymentPage"), 10000);
        w.router().goNamed(QStringLiteral("CorporateOnboarding"), {}, plan);
        QTRY_VERIFY(w.page<CorporateOnboarding>());
    }

    CorporateOnboarding *wizard() { return w.page<CorporateOnboarding>(); }
    int step() { return wizard()->model()->currentStep; }
    template<class Section>
    Section *section(int number)
    {
        return qobject_cast<Section *>(wizard()->section(number));
    }

    void fillCompany(const QString &name, const QString &domain)
    {
        auto *company = section<CompanyStep>(2);
        company->companyNameField()->setText(name);
        company->domainField()->setText(domain);
        SignInWorld::press(company->continueButton());
    }
    // From the Plan step to the Payment step with a company, pressing Complete Checkout.
    PaymentStep *pressCompleteCheckout()
    {
        SignInWorld::press(section<PlanStep>(1)->continueButton());
        [&] { QTRY_COMPARE(step(), 2); }();
        fillCompany(QStringLiteral("Acme Corp"), QStringLiteral("acme.com"));
        [&] { QTRY_COMPARE(step(), 3); }();
        auto *payment = section<PaymentStep>(3);
        SignInWorld::press(payment->checkoutButton());
        return payment;
    }
    void goBack(int fromStep) { QTest::mouseClick(wizard()->section(fromStep)->backButton(), Qt::LeftButton); }
    QStringList companies() { return w.cloud.documents().documentPaths(QStringLiteral("companies")); }
    QJsonObject fieldsOf(const QString &path) { return w.cloud.documents().document(path).value_or(QJsonObject()); }
    int callsOf(const char *function) { return int(w.cloud.server().requestsTo(function).size()); }
    // The company of each checkout asked for, oldest first.
    QStringList checkoutCompanies()
    {
        QStringList ids;
        for (const fakecloud::HttpRequest &request : w.cloud.server().requestsTo("createCorporateCheckout"))
            ids.append(request.jsonBody().value("data").toObject().value("companyId").toString());
        return ids;
    }
    QString usersCompanyId() { return typed::textOf(fieldsOf("users/" + uid), "company_id"); }
    void payLastCheckout()
    {
        QVERIFY(w.cloud.billing().state->completeCheckout(w.cloud.billing().state->lastCheckoutId()));
    }
    QList<QUrl> opened() { return w.shell.urlOpener().opened; }

    SignInWorld w;
    QString uid;
};

} // namespace

class TestCorporateOnboarding : public QObject
{
    Q_OBJECT
private slots:
    // A visit opens on the Plan step with annual billing; the price row follows the
    // billing choice, and a missing monthly price shows "Custom Plan".
    void planStepShowsThePlan_data()
    {
        QTest::addColumn<QueryParameters>("plan");
        QTest::addColumn<bool>("chooseMonthly");
        QTest::addColumn<QString>("planText");
        QTest::addColumn<QStringList>("prices");
        const QueryParameters team{{"selectedPlan", "145"}, {"selectedPlanYearly", "1595"}, {"planKey", "team_one"}};
        QTest::newRow("annual") << team << false << "145" << QStringList{"$1595/yr", "$145/mo", "1 month free"};
        QTest::newRow("monthly") << team << true << "145" << QStringList{"$145/mo"};
        QTest::newRow("no monthly price") << QueryParameters{{"selectedPlan", ""}} << false << "Custom Plan"
                                          << QStringList{"$/yr", "$/mo", "1 month free"};
    }
    void planStepShowsThePlan()
    {
        QFETCH(QueryParameters, plan);
        QFETCH(bool, chooseMonthly);
        QFETCH(QString, planText);
        QFETCH(QStringList, prices);
        OnboardingWorld o(plan);
        auto *planStep = o.section<PlanStep>(1);
        QCOMPARE(o.step(), 1);
        QVERIFY(planStep->isVisible());
        QVERIFY(planStep->annualTile()->isChecked());
        if (chooseMonthly)
            QTest::mouseClick(planStep->monthlyTile(), Qt::LeftButton);
        QCOMPARE(o.wizard()->model()->isAnnual, !chooseMonthly);
        QCOMPARE(planStep->planText()->text(), planText);
        QTRY_COMPARE(planStep->priceTexts(), prices);
        // The indicator takes no taps; "continue" moves on and the nodes follow.
        QTest::mouseClick(o.wizard()->stepNode(3), Qt::LeftButton);
        QCOMPARE(o.step(), 1);
        SignInWorld::press(planStep->continueButton());
        QTRY_COMPARE(o.step(), 2);
        QTRY_COMPARE(o.wizard()->stepNode(1)->state(), StepNode::State::Done);
        QCOMPARE(o.wizard()->stepNode(2)->state(), StepNode::State::Active);
        QCOMPARE(o.wizard()->stepNode(3)->state(), StepNode::State::Pending);
    }

    // Continue takes both texts as typed: blanks count, an empty one gets the notice
    // with its quotation marks and the step stays.
    void companyStepNeedsBothTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("step");
        QTest::newRow("no domain") << "Acme Corp"
                                   << "" << 2;
        QTest::newRow("no name") << ""
                                 << "acme.com" << 2;
        QTest::newRow("blanks") << " "
                                << "  " << 3;
    }
    void companyStepNeedsBothTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, domain);
        QFETCH(int, step);
        OnboardingWorld o;
        SignInWorld::press(o.section<PlanStep>(1)->continueButton());
        QTRY_COMPARE(o.step(), 2);
        o.fillCompany(name, domain);
        QTRY_COMPARE(o.step(), step);
        const QStringList notices = o.w.takeNotices();
        if (step == 2) {
            QCOMPARE(notices, QStringList{"\"Please enter both your company name and corporate domain.\""});
            QCOMPARE(o.wizard()->model()->companyDomain, QStringLiteral("Not Set"));
        } else {
            QCOMPARE(notices, QStringList());
            QCOMPARE(o.wizard()->model()->companyDomain, domain);
            // Back on the Company step, the texts are as they were typed.
            o.goBack(3);
            QTRY_COMPARE(o.step(), 2);
            QCOMPARE(o.section<CompanyStep>(2)->companyNameField()->text(), name);
            QCOMPARE(o.section<CompanyStep>(2)->domainField()->text(), domain);
        }
    }

    // The whole road: the company and the admin are written, the checkout page opens,
    // payment seen while the user has gone back moves the wizard to the Key step, a blank
    // key is refused without a call, the saved key shows "Configured (BYOK)" with the
    // seats the service granted, and going back to pay again writes and calls nothing.
    void onboardingEndToEnd()
    {
        OnboardingWorld o;
        LogCapture log;
        SignInWorld::press(o.section<PlanStep>(1)->continueButton());
        QTRY_COMPARE(o.step(), 2);
        o.fillCompany(QStringLiteral("Acme Corp"), QStringLiteral("acme.io"));
        QTRY_COMPARE(o.step(), 3);
        auto *payment = o.section<PaymentStep>(3);
        QCOMPARE(payment->priceLabel()->text(), QStringLiteral("$1595/yr"));
        SignInWorld::press(payment->checkoutButton());

        QTRY_COMPARE_WITH_TIMEOUT(o.opened().size(), 1, 5000);
        QCOMPARE(o.opened().first().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(o.companies().size(), 1);
        const QString companyPath = o.companies().first();
        const QJsonObject company = o.fieldsOf(companyPath);
        QCOMPARE(typed::textOf(company, "company_name"), QStringLiteral("Acme Corp"));
        QCOMPARE(typed::textOf(company, "domain"), QStringLiteral("acme.com")); // the e-mail's, not the typed one
        QCOMPARE(typed::textOf(company, "admin_uid"), o.uid);
        QCOMPARE(typed::textOf(company, "plan"), QStringLiteral("team_one"));
        QCOMPARE(typed::integerOf(company, "max_seats"), 0);
        QCOMPARE(typed::integerOf(company, "active_seats_count"), 1);
        QCOMPARE(typed::textOf(company, "subscription_status"), QStringLiteral("pending_payment"));
        QVERIFY(company.contains("created_at"));
        const QJsonObject user = o.fieldsOf("users/" + o.uid);
        QCOMPARE(typed::textOf(user, "account_type"), QStringLiteral("corp_admin"));
        QCOMPARE(typed::textOf(user, "company_id"), companyPath.section('/', 1));
        QCOMPARE(typed::textOf(user, "email"), kEmail); // nothing else of the user changed
        QVERIFY(payment->checkoutButton()->isLoading());

        // Back to the Company step while waiting; paying moves the wizard on from there.
        o.goBack(3);
        QTRY_COMPARE(o.step(), 2);
        QVERIFY(o.w.cloud.billing().state->completeCheckout(o.w.cloud.billing().state->lastCheckoutId()));
        QTRY_COMPARE_WITH_TIMEOUT(o.step(), 4, 5000);
        // The page shows a new step at the next turn of the event loop.
        QTRY_VERIFY(o.section<KeyStep>(4)->isVisible());

        auto *key = o.section<KeyStep>(4);
        QLineEdit *keyInput = o.wizard()->model()->openrouterModel->textController;
        QCOMPARE(keyInput->echoMode(), QLineEdit::Password);
        keyInput->setText(QStringLiteral("   "));
        SignInWorld::press(key->saveButton());
        QTRY_VERIFY(o.w.notices()->isShowing());
        QCOMPARE(o.w.takeNotices(), QStringList{"Enter a Management key first."});
        QCOMPARE(o.callsOf("setCompanyProvisioningKey"), 0);
        QCOMPARE(o.step(), 4);

        keyInput->setText(QStringLiteral("  ") + kKey + QStringLiteral(" "));
        SignInWorld::press(key->saveButton());
        QTRY_COMPARE_WITH_TIMEOUT(o.step(), 5, 5000);
        QCOMPARE(o.callsOf("setCompanyProvisioningKey"), 1);
        QVERIFY(!o.w.cloud.server().requestsTo("setCompanyProvisioningKey").first().body.contains(" "));
        QVERIFY(!QJsonDocument(o.fieldsOf(companyPath)).toJson().contains(kKey.toUtf8()));
        auto *ready = o.section<ReadyStep>(5);
        QTRY_COMPARE(ready->apiStatusValue()->text(), QStringLiteral("Configured (BYOK)"));
        QCOMPARE(ready->planValue()->text(), QStringLiteral("team_one"));
        QCOMPARE(ready->maxUsersValue()->text(), QStringLiteral("5"));
        QCOMPARE(ready->domainValue()->text(), QStringLiteral("acme.io"));

        // Back to the Payment step of an active company: no second company or checkout.
        o.goBack(5);
        QTRY_COMPARE(o.step(), 4);
        QCOMPARE(keyInput->text().trimmed(), kKey);
        o.goBack(4);
        QTRY_COMPARE(o.step(), 3);
        const int checkouts = o.callsOf("createCorporateCheckout");
        SignInWorld::press(payment->checkoutButton());
        QTRY_COMPARE(o.step(), 4);
        QCOMPARE(o.companies().size(), 1);
        QCOMPARE(o.callsOf("createCorporateCheckout"), checkouts);
        QCOMPARE(o.opened().size(), 1);

        SignInWorld::press(key->saveButton());
        QTRY_COMPARE_WITH_TIMEOUT(o.step(), 5, 5000);
        SignInWorld::press(ready->finishButton());
        QTRY_COMPARE(o.w.router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"));
        QCOMPARE(o.w.router().locations().size(), 1);
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kKey), qPrintable(line));
    }

    // A failure shows its notice and leaves the step ready: the next press goes on with
    // the same company, opens its checkout page and waits for it to be paid.
    void aFailureIsShownAndTheRetryKeepsTheCompany_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("notice");
        QTest::newRow("checkout refused") << "checkout"
                                          << "Couldn't start checkout.";
        QTest::newRow("no browser opens the address") << "browser"
                                                      << "Couldn't start checkout.";
        QTest::newRow("no browser on the machine") << "no browser"
                                                   << "Couldn't start checkout.";
        QTest::newRow("checkout page not over https") << "http"
                                                      << "Couldn't start checkout.";
        QTest::newRow("admin not recorded") << "admin"
                                            << "Couldn't set up your company. Please try again.";
    }
    void aFailureIsShownAndTheRetryKeepsTheCompany()
    {
        QFETCH(QString, failure);
        QFETCH(QString, notice);
        OnboardingWorld o;
        fakecloud::FunctionsService &functions = o.w.cloud.functions();
        const QString userPath = QStringLiteral("users/") + o.uid;
        const QJsonObject userFields = o.fieldsOf(userPath);
        if (failure == QLatin1String("checkout")) {
            fakecloud::FunctionsService::CannedReply refused;
            refused.status = 500;
            refused.body = R"({"error": {"status": "INTERNAL", "message": "INTERNAL"}})";
            functions.setReply(QStringLiteral("createCorporateCheckout"), refused);
        } else if (failure == QLatin1String("browser") || failure == QLatin1String("http")) {
            const QString url = failure == QLatin1String("browser") ? QStringLiteral("javascript:alert(1)")
                                                                    : QStringLiteral("http://pay.example/c/1");
            functions.setResult(QStringLiteral("createCorporateCheckout"),
                                QJsonObject{{QStringLiteral("checkoutUrl"), url}});
        } else if (failure == QLatin1String("no browser")) {
            o.w.shell.urlOpener().result = false; // the system takes no link
        } else {
            o.w.cloud.documents().removeDocument(userPath);
        }
        PaymentStep *payment = o.pressCompleteCheckout();
        QTRY_VERIFY_WITH_TIMEOUT(!payment->checkoutButton()->isLoading(), 5000);
        QCOMPARE(o.w.takeNotices(), QStringList{notice});
        QCOMPARE(o.step(), 3);
        const qsizetype tried = o.opened().size(); // the machine without a browser was asked
        QCOMPARE(tried, failure == QLatin1String("no browser") ? 1 : 0);
        QCOMPARE(o.companies().size(), 1);

        functions.clearReplies();
        o.w.shell.urlOpener().result = true;
        if (failure == QLatin1String("admin"))
            o.w.cloud.documents().putDocument(userPath, userFields);
        SignInWorld::press(payment->checkoutButton());
        QTRY_COMPARE_WITH_TIMEOUT(o.opened().size(), tried + 1, 5000);
        QCOMPARE(o.companies().size(), 1);
        QCOMPARE(typed::textOf(o.fieldsOf(userPath), "company_id"), o.companies().first().section('/', 1));
        QVERIFY(o.w.cloud.billing().state->completeCheckout(o.w.cloud.billing().state->lastCheckoutId()));
        QTRY_COMPARE_WITH_TIMEOUT(o.step(), 4, 5000);
        QCOMPARE(o.w.takeNotices(), QStringList());
    }

    // The company's write reaches the cloud but its reply is lost on the way back: the step
    // says it failed, and the next press writes that same company again, so the user ends
    // with one company, the one their document names and the checkout pays for.
    void aLostReplyOfTheCompanyWriteKeepsOneCompany()
    {
        NetworkRelay relay;
        OnboardingWorld o(kTeamOne, &relay);
        relay.loseReplyTo("/databases/(default)/documents/companies");
        PaymentStep *payment = o.pressCompleteCheckout();
        QTRY_VERIFY_WITH_TIMEOUT(!payment->checkoutButton()->isLoading(), 10000);
        QCOMPARE(o.w.takeNotices(), QStringList{QStringLiteral("Couldn't set up your company. Please try again.")});
        QCOMPARE(o.companies().size(), 1); // the write landed
        QCOMPARE(o.usersCompanyId(), QString());

        SignInWorld::press(payment->checkoutButton());
        QTRY_COMPARE_WITH_TIMEOUT(o.opened().size(), 1, 5000);
        QCOMPARE(o.companies().size(), 1);
        const QString companyId = o.companies().first().section('/', 1);
        QCOMPARE(o.usersCompanyId(), companyId);
        QCOMPARE(o.checkoutCompanies(), QStringList{companyId});
        o.payLastCheckout();
        QTRY_COMPARE_WITH_TIMEOUT(o.step(), 4, 5000);
        QCOMPARE(o.companies().size(), 1);
        QCOMPARE(o.w.takeNotices(), QStringList());
    }

    // A wait that ends without seeing the company active says so, and the next press reads
    // that company before anything else: paid meanwhile (also while the network was away),
    // the wizard goes on to the Key step; still unpaid, the same company gets a new
    // checkout. Either way the user keeps one company, the one that is paid for.
    void aWaitEndingWithoutActivationKeepsTheCompany_data()
    {
        QTest::addColumn<bool>("networkCut"); // else the time limit ends the wait
        QTest::addColumn<bool>("paid");
        QTest::newRow("time limit, paid afterwards") << false << true;
        QTest::newRow("time limit, unpaid") << false << false;
        QTest::newRow("network cut, paid meanwhile") << true << true;
        QTest::newRow("network cut, unpaid") << true << false;
    }
    void aWaitEndingWithoutActivationKeepsTheCompany()
    {
        QFETCH(bool, networkCut);
        QFETCH(bool, paid);
        NetworkRelay relay;
        OnboardingWorld o(kTeamOne, &relay);
        if (!networkCut)
            appTimings().companyActivationMs = 300;
        PaymentStep *payment = o.pressCompleteCheckout();
        QTRY_COMPARE_WITH_TIMEOUT(o.opened().size(), 1, 5000);
        QCOMPARE(o.companies().size(), 1);
        const QString companyPath = o.companies().first();
        if (networkCut) {
            relay.cut();
            if (paid)
                o.payLastCheckout();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!payment->checkoutButton()->isLoading(), 10000);
        QCOMPARE(o.w.takeNotices(), QStringList{kNotConfirmed});
        QCOMPARE(o.step(), 3);
        if (networkCut)
            relay.restore();
        else if (paid)
            o.payLastCheckout();
        appTimings().companyActivationMs = AppTimings().companyActivationMs;

        SignInWorld::press(payment->checkoutButton());
        if (!paid) {
            QTRY_COMPARE_WITH_TIMEOUT(o.opened().size(), 2, 5000);
            QVERIFY(payment->checkoutButton()->isLoading());
            o.payLastCheckout();
        }
        QTRY_COMPARE_WITH_TIMEOUT(o.step(), 4, 5000);
        QCOMPARE(o.companies(), QStringList{companyPath});
        const QString companyId = companyPath.section('/', 1);
        QCOMPARE(o.checkoutCompanies(), QStringList(paid ? 1 : 2, companyId));
        QCOMPARE(o.usersCompanyId(), companyId);
        QCOMPARE(typed::textOf(o.fieldsOf(companyPath), "subscription_status"), QStringLiteral("active"));
        QCOMPARE(o.w.takeNotices(), QStringList());
    }

    // A visit that finds the user already running a company of their own: one still unpaid
    // (an earlier visit set it up) is taken over rather than a second made, and one under
    // any other status (paid, cancelled to the period's end, past due, a word not known
    // here, none) is refused with nothing written. A company the user only belongs to is
    // not theirs: the wizard sets up a new one, as it always has.
    void theUsersOwnCompanyComesFirst_data()
    {
        QTest::addColumn<QString>("accountType");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("outcome"); // "taken over", "refused", "new"
        QTest::newRow("unpaid, from an earlier visit") << "corp_admin"
                                                       << "pending_payment"
                                                       << "taken over";
        QTest::newRow("active") << "corp_admin"
                                << "active"
                                << "refused";
        QTest::newRow("cancelled to the period's end") << "corp_admin"
                                                       << "cancel_scheduled"
                                                       << "refused";
        QTest::newRow("payment past due") << "corp_admin"
                                          << "past_due"
                                          << "refused";
        QTest::newRow("a status not known here") << "corp_admin"
                                                 << "suspended_for_review"
                                                 << "refused";
        QTest::newRow("no status") << "corp_admin"
                                   << ""
                                   << "refused";
        QTest::newRow("a member's company") << "corp_member"
                                            << "active"
                                            << "new";
    }
    void theUsersOwnCompanyComesFirst()
    {
        QFETCH(QString, accountType);
        QFETCH(QString, status);
        QFETCH(QString, outcome);
        OnboardingWorld o({{"selectedPlan", "290"}, {"selectedPlanYearly", "3190"}, {"planKey", "team_two"}});
        const bool admin = accountType == QLatin1String("corp_admin");
        o.w.cloud.documents().putDocument("companies/old",
                                          {{"admin_uid", typed::string(admin ? o.uid : QStringLiteral("someone-else"))},
                                           {"member_uids", typed::stringList({o.uid})},
                                           {"plan", typed::string("team_one")},
                                           {"subscription_status", typed::string(status)}});
        o.w.cloud.documents().mergeFields(
            "users/" + o.uid, {{"account_type", typed::string(accountType)}, {"company_id", typed::string("old")}});
        PaymentStep *payment = o.pressCompleteCheckout();
        if (outcome == QLatin1String("refused")) {
            QTRY_VERIFY_WITH_TIMEOUT(!payment->checkoutButton()->isLoading(), 5000);
            QCOMPARE(o.w.takeNotices(), QStringList{kActivePlan});
            QCOMPARE(o.step(), 3);
            QCOMPARE(o.companies(), QStringList{"companies/old"});
            QCOMPARE(o.callsOf("createCorporateCheckout"), 0);
            QCOMPARE(o.usersCompanyId(), QStringLiteral("old"));
            QCOMPARE(o.opened(), QList<QUrl>());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(o.opened().size(), 1, 5000);
        const bool takenOver = outcome == QLatin1String("taken over");
        QCOMPARE(o.companies().size(), takenOver ? 1 : 2);
        const QString companyId = o.usersCompanyId();
        QCOMPARE(companyId == QLatin1String("old"), takenOver);
        QCOMPARE(o.checkoutCompanies(), QStringList{companyId});
        QCOMPARE(o.usersCompanyId(), companyId);
        o.payLastCheckout();
        QTRY_COMPARE_WITH_TIMEOUT(o.step(), 4, 5000);
        // The Ready step shows the plan that the checkout bought.
        o.wizard()->model()->currentStep = 5;
        o.wizard()->refresh();
        QCOMPARE(o.section<ReadyStep>(5)->planValue()->text(), QStringLiteral("team_two"));
        QCOMPARE(o.w.takeNotices(), QStringList());
    }

    // Pictures of the notice after a wait without activation, saved only when ORVANE_SHOTS
    // is set.
    void pictures_data() { addScreenShotRows(); }
    void pictures()
    {
        if (screenShotFolder().isEmpty())
            QSKIP("set ORVANE_SHOTS to a folder to save the wizard's pictures");
        QFETCH(QString, language);
        QFETCH(bool, dark);
        OnboardingWorld o;
        QWidget *window = &o.w.shell.mainWindow();
        window->resize(1280, 1000);
        applyScreenShotLook(window, language, dark);
        appTimings().companyActivationMs = 1;
        o.pressCompleteCheckout();
        QTRY_VERIFY_WITH_TIMEOUT(o.w.notices()->isShowing(), 5000);
        appTimings().companyActivationMs = AppTimings().companyActivationMs;
        QVERIFY(saveScreenShot(window, QStringLiteral("onboarding-not-confirmed"), language, dark));
    }

    // Skipping the key leaves for the workspace without a call.
    void skipLeavesWithoutKey()
    {
        OnboardingWorld o;
        o.wizard()->model()->currentStep = 4;
        o.wizard()->refresh();
        QTest::mouseClick(o.section<KeyStep>(4)->skipButton(), Qt::LeftButton);
        QTRY_COMPARE(o.w.router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"));
        QCOMPARE(o.callsOf("setCompanyProvisioningKey"), 0);
    }
};

QTEST_MAIN(TestCorporateOnboarding)
#include "tst_corporate_onboarding.moc"
