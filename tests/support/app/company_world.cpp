/*
 * Sets up a company with an admin and two members in the fake cloud, signs the admin in through
 * the app's own identity service and waits until the workspace is shown. After that, tests change
 * or read the company document directly in the fake cloud, look up the requests that its server
 * received, and work the window's overlays and notices through the static helpers.
 */
#include "company_world.h"

#include "auth/auth_util.h"
#include "await_outcome.h"
#include "dialog_support.h"
#include "platform_services.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"
#include "tessel/ts_button.h"

#include <QTest>

namespace typed = fakecloud::typed;

namespace {

// The account comes first because its uid names the user's document. The company id is fixed to
// co1, the document that the constructor writes.
QString addUser(FakeCloudFixture &cloud, const QString &email, const QString &accountType)
{
    const QString uid = cloud.identity().addAccount(email, QStringLiteral("pw-Acme-1"), email.section('@', 0, 0), true);
    cloud.documents().putDocument(QStringLiteral("users/") + uid,
                                  {{QStringLiteral("uid"), typed::string(uid)},
                                   {QStringLiteral("email"), typed::string(email)},
                                   {QStringLiteral("account_type"), typed::string(accountType)},
                                   {QStringLiteral("company_id"), typed::string(QStringLiteral("co1"))}});
    return uid;
}

} // namespace

// The order matters: the company lists the uids, so the users come first, and the sign-in comes
// last so that the app finds complete data.
CompanyWorld::CompanyWorld(const QJsonObject &companyFields)
{
    adminUid = addUser(cloud, QStringLiteral("admin@acme.test"), QStringLiteral("corp_admin"));
    annUid = addUser(cloud, QStringLiteral("ann@acme.test"), QStringLiteral("corp_member"));
    bobUid = addUser(cloud, QStringLiteral("bob@acme.test"), QStringLiteral("corp_member"));
    QJsonObject fields{{QStringLiteral("admin_uid"), typed::string(adminUid)},
                       {QStringLiteral("plan"), typed::string(QStringLiteral("team_two"))},
                       {QStringLiteral("max_seats"), typed::integer(10)},
                       {QStringLiteral("active_seats_count"), typed::integer(3)},
                       {QStringLiteral("subscription_status"), typed::string(QStringLiteral("active"))},
                       {QStringLiteral("member_uids"), typed::stringList({adminUid, annUid, bobUid})}};
    // Given fields replace the defaults of the same name whole: a max_seats of 3 takes the place
    // of 10 and the rest stays. They must already be in the typed form, and nothing is recomputed,
    // so a shorter member_uids leaves active_seats_count at 3.
    for (auto it = companyFields.begin(); it != companyFields.end(); ++it)
        fields.insert(it.key(), it.value());
    cloud.documents().putDocument(QStringLiteral("companies/co1"), fields);
    awaitTask(PlatformServices::identity().signInWithEmailAndPassword(QStringLiteral("admin@acme.test"),
                                                                      QStringLiteral("pw-Acme-1")));
    // The record is null until it has arrived, hence the test before companyId(). On a timeout the
    // macro notes the failure and leaves only the constructor.
    QTRY_VERIFY_WITH_TIMEOUT(currentUserRecord() && currentUserRecord()->companyId() == QStringLiteral("co1"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(router().currentRouteName(), QStringLiteral("MultiPromptWorkspace"), 10000);
}

void CompanyWorld::mergeCompany(const QJsonObject &fields)
{
    cloud.documents().mergeFields(QStringLiteral("companies/co1"), fields);
}

// Gives an empty object when the document is missing.
QJsonObject CompanyWorld::company()
{
    return cloud.documents().document(QStringLiteral("companies/co1")).value_or(QJsonObject());
}

// One entry for each request to the path, in which a body without a "data" object counts as an
// empty one, so the size is the number of calls.
QList<QJsonObject> CompanyWorld::callsOf(const QString &name)
{
    QList<QJsonObject> calls;
    for (const fakecloud::HttpRequest &request : cloud.server().requestsTo(QByteArray("/") + name.toUtf8()))
        calls.append(request.jsonBody().value(QStringLiteral("data")).toObject());
    return calls;
}

// A timeout is no failure here: the caller gets whatever takeNotices() finds and compares that.
QStringList CompanyWorld::awaitNotices()
{
    [[maybe_unused]] const bool shown = QTest::qWaitFor([this] { return notices()->isShowing(); }, 5000);
    return takeNotices();
}

QWidget *CompanyWorld::window()
{
    return &shell.mainWindow();
}

ModalOverlay *CompanyWorld::topOverlay(QWidget *window)
{
    return openOverlay(window);
}

// Null both when no overlay is open and when the top one holds no message dialog.
QWidget *CompanyWorld::messageDialog(QWidget *window)
{
    ModalOverlay *overlay = topOverlay(window);
    return overlay ? overlay->findChild<QWidget *>(QStringLiteral("messageDialog")) : nullptr;
}

// A missing button fails the test, but QVERIFY2 returns only from this helper, so the caller's
// next lines still run.
void CompanyWorld::pressInOverlay(QWidget *window, const QString &text)
{
    QVERIFY2(pressOverlayButton(window, text), qPrintable(QStringLiteral("no button ") + text));
}

void CompanyWorld::tapOutside(QWidget *window)
{
    QVERIFY(tapOutsideOverlay(window));
}
