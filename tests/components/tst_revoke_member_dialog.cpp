/*
 * Drives the dialog that lists a company's members and removes them, against a fake company whose
 * replies can be replaced, delayed or made to fail. A removal goes from a row's button through a
 * confirmation to revokeMember, then to a notice and a reload of the list.
 * showRevokeMemberDialog() returns a task that becomes ready when the dialog closes, so the tests
 * work on the open dialog while holding that task. The helpers read rows and texts from the widget
 * tree and have to be polled, because the list changes over several turns of the event loop.
 */
#include "await_outcome.h"
#include "backend/custom_cloud_functions/cloud_function_call.h"
#include "company_world.h"
#include "components/button2_widget.h"
#include "components/dialog_named_revokememberdialog/dialog_named_revokememberdialog_widget.h"
#include "custom_code/widgets/team_member_list.h"
#include "log_capture.h"
#include "tessel/internationalization.h"
#include "tessel/ts_spinner.h"

#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace typed = fakecloud::typed;

namespace {

// Gives null when no dialog is open. The list belongs to the dialog, so the pointer is good only
// while the dialog is up.
TeamMemberList *shownList(QWidget *window)
{
    auto *dialog = window->findChild<DialogNamedRevokememberdialog *>();
    return dialog ? dialog->memberList() : nullptr;
}

// The rows on screen: a list that just changed shows its new rows, and lays them out, at
// later turns of the event loop; a row squeezed below its least height is not there yet.
QList<QFrame *> rows(TeamMemberList *list)
{
    QList<QFrame *> found;
    // isVisibleTo() leaves out rows hidden inside the list without depending on whether the window
    // itself is on screen.
    for (QFrame *row : list->findChildren<QFrame *>(QStringLiteral("teamMemberRow")))
        if (row->isVisibleTo(list) && row->height() >= row->minimumSizeHint().height())
            found.append(row);
    return found;
}

// The full text of each row (its e-mail line), in order.
QStringList rowTexts(TeamMemberList *list)
{
    QStringList texts;
    // findChild() takes the first label of the row, so the e-mail line has to stay the first one.
    // Its full text is read from the accessible name, not from text().
    for (QFrame *row : rows(list))
        texts.append(row->findChild<QLabel *>()->accessibleName());
    return texts;
}

// Gives null when no row has this e-mail and also when the row has no button, like the admin's.
// Callers click the result directly, so they wait for the rows first.
QPushButton *revokeButtonOf(TeamMemberList *list, const QString &email)
{
    for (QFrame *row : rows(list))
        if (row->findChild<QLabel *>()->accessibleName() == email)
            return row->findChild<QPushButton *>();
    return nullptr;
}

int revokeButtonCount(TeamMemberList *list)
{
    int count = 0;
    for (QFrame *row : rows(list))
        count += row->findChild<QPushButton *>() ? 1 : 0;
    return count;
}

// The shown texts of the list outside its rows (hint or error view).
QStringList looseTexts(TeamMemberList *list)
{
    QStringList texts;
    // Only the direct parent is checked: a label placed straight in a frame, as in a member row,
    // is left out.
    for (QLabel *label : list->findChildren<QLabel *>())
        if (label->isVisibleTo(list) && !qobject_cast<QFrame *>(label->parentWidget()))
            texts.append(label->text());
    return texts;
}

const QString kHint = QStringLiteral("No other members yet. Colleagues join by signing up with their work email.");

} // namespace

class TestRevokeMemberDialog : public QObject
{
    Q_OBJECT
private slots:
    // Replies of every shape: only the boolean true marks the admin (no Revoke button);
    // missing or odd parts give no rows rather than an error.
    void showsTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("revokeButtons");
        QTest::addColumn<QStringList>("loose");
        const QByteArray adminOnly =
            R"({"companyId":"co1","members":[{"uid":"a","email":"admin@acme.test","isAdmin":true}]})";
        QTest::newRow("admin only") << adminOnly << "en" << QStringList{"admin@acme.test  (you)"} << 0
                                    << QStringList{kHint};
        QTest::newRow("admin only, Arabic")
            << adminOnly << "ar" << QStringList{"admin@acme.test  (أنت)"} << 0
            << QStringList{"لا يوجد أعضاء آخرون بعد. ينضم الزملاء بالتسجيل باستخدام بريد العمل."};
        // Four entries give three rows: the text "true", the number 1 and a missing flag do not
        // mark an admin, so each row gets a button. The bare string is dropped, and the entry with
        // only a numeric uid becomes a row with empty text.
        QTest::newRow("admin flags that are not true")
            << QByteArray(R"({"members":[{"uid":"b","email":"b@acme.test","isAdmin":"true"},)"
                          R"({"uid":"c","email":"c@acme.test","isAdmin":1},"stray",{"uid":7}]})")
            << "en" << QStringList{"b@acme.test", "c@acme.test", ""} << 3 << QStringList();
        QTest::newRow("no members list") << QByteArray(R"({"companyId":"co1","members":"x"})") << "en" << QStringList()
                                         << 0 << QStringList{kHint};
        QTest::newRow("not a map") << QByteArray("[1,2]") << "en" << QStringList() << 0 << QStringList{kHint};
    }
    void showsTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        QFETCH(int, revokeButtons);
        QFETCH(QStringList, loose);
        CompanyWorld w;
        // Set before the dialog is opened, so its texts are built in the row's language.
        setAppLanguage(w.window(), language);
        // A QJsonValue is made from an object or an array, not from a document, so the root's type
        // decides which one is passed on; "[1,2]" takes the array branch.
        w.cloud.functions().setResult("listCompanyMembers",
                                      QJsonDocument::fromJson(reply).isObject()
                                          ? QJsonValue(QJsonDocument::fromJson(reply).object())
                                          : QJsonValue(QJsonDocument::fromJson(reply).array()));
        QCoro::Task<void> shown = showRevokeMemberDialog(w.window());
        TeamMemberList *list = shownList(w.window());
        // No waiting here: the dialog and its spinner must be there as soon as the call returns,
        // before the member list has been answered.
        QVERIFY(list);
        QVERIFY(list->findChild<TsSpinner *>());
        QTRY_VERIFY(!list->isLoading());
        QTRY_COMPARE(rowTexts(list), texts);
        QCOMPARE(revokeButtonCount(list), revokeButtons);
        QTRY_COMPARE(looseTexts(list), loose);
        // Exactly one load, sent with an empty object.
        QCOMPARE(w.callsOf("listCompanyMembers"), QList<QJsonObject>{QJsonObject()});
    }

    // A confirmed removal against the service: spinner on the row, the other buttons
    // off, then the notice and the reloaded list; the member is an individual again.
    void revokesAMember()
    {
        // The admin is not listed among the members here: the service adds the admin.
        CompanyWorld w;
        w.mergeCompany({{"member_uids", typed::stringList({w.annUid, w.bobUid})}});
        QCoro::Task<void> shown = showRevokeMemberDialog(w.window());
        TeamMemberList *list = shownList(w.window());
        QTRY_COMPARE(rowTexts(list), (QStringList{"admin@acme.test  (you)", "ann@acme.test", "bob@acme.test"}));

        // First a removal that is cancelled; the check of sent calls further down shows that
        // nothing went out for Bob.
        QTest::mouseClick(revokeButtonOf(list, "bob@acme.test"), Qt::LeftButton);
        QTRY_VERIFY(CompanyWorld::messageDialog(w.window()));
        CompanyWorld::pressInOverlay(w.window(), "Cancel");
        QTRY_VERIFY(!revokeButtonOf(list, "ann@acme.test")->isHidden());

        // Holds the reply back for 400 ms, so the spinner and the disabled buttons can be seen
        // before the removal ends. It is queued before the click, so that it is in place when the
        // call arrives.
        w.cloud.functions().queueFault(fakecloud::ReplyFault::delay(400));
        QTest::mouseClick(revokeButtonOf(list, "ann@acme.test"), Qt::LeftButton);
        QTRY_VERIFY(CompanyWorld::messageDialog(w.window()));
        CompanyWorld::pressInOverlay(w.window(), "Remove");
        QTRY_COMPARE(list->revokingUid(), w.annUid);
        // The size is tested first because at(1) needs two rows. Row 1 is Ann, after the admin.
        QTRY_VERIFY(rows(list).size() == 3 && rows(list).at(1)->findChild<TsSpinner *>());
        // While one removal runs, no other can be started.
        QVERIFY(!revokeButtonOf(list, "bob@acme.test")->isEnabled());

        QCOMPARE(w.awaitNotices(), QStringList{"Member removed."});
        QTRY_COMPARE(rowTexts(list), (QStringList{"admin@acme.test  (you)", "bob@acme.test"}));
        QVERIFY(!list->findChild<TsSpinner *>());
        // The company id is not typed in anywhere by the test; the dialog has to supply it along
        // with the member's uid.
        const QJsonObject sent{{"companyId", "co1"}, {"memberUid", w.annUid}};
        QCOMPARE(w.callsOf("revokeMember"), QList<QJsonObject>{sent});
        const QJsonObject ann = *w.cloud.documents().document("users/" + w.annUid);
        QCOMPARE(typed::textOf(ann, "account_type"), "orvane_solo");
        QCOMPARE(typed::textOf(ann, "company_id"), "");
        // Three people were listed and Ann has left, so the admin and Bob make 2.
        QCOMPARE(typed::integerOf(w.company(), "active_seats_count"), 2);

        QTest::mouseClick(w.window()->findChild<DialogNamedRevokememberdialog *>()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(shown.isReady());
    }

    // A refused removal still reloads; a reload that fails replaces the rows with the
    // error view, and "Try again" brings them back.
    void failuresAreTold()
    {
        CompanyWorld w;
        QCoro::Task<void> shown = showRevokeMemberDialog(w.window());
        TeamMemberList *list = shownList(w.window());
        QTRY_COMPARE(rowTexts(list).size(), 3);

        // Starts after the first, successful load, so it holds only what the failures write.
        LogCapture log;
        // Two different failures from one click: the removal is answered normally but with a
        // refusing status, while the reload that follows gets a 503. The first shows up as a
        // notice, the second as the list's error view.
        w.cloud.functions().setResult("revokeMember", QJsonObject{{"status", "not_allowed"}});
        fakecloud::FunctionsService::CannedReply unavailable;
        unavailable.status = 503;
        unavailable.body = R"({"error":{"status":"UNAVAILABLE","message":"down"}})";
        w.cloud.functions().setReply("listCompanyMembers", unavailable);
        QTest::mouseClick(revokeButtonOf(list, "ann@acme.test"), Qt::LeftButton);
        QTRY_VERIFY(CompanyWorld::messageDialog(w.window()));
        CompanyWorld::pressInOverlay(w.window(), "Remove");
        QCOMPARE(w.awaitNotices(), QStringList{"Could not remove member. Try again."});
        QTRY_VERIFY(list->hasLoadError());
        QCOMPARE(rowTexts(list), QStringList());
        QTRY_COMPARE(looseTexts(list), QStringList{"Could not load team members."});
        QVERIFY(log.contains(QRegularExpression("^TeamMemberList: listCompanyMembers failed: ")));
        // "down" is the message in the 503 body above.
        QVERIFY(!log.contains(QRegularExpression("down"))); // no reply text in the log

        // Drops the canned replies, so the fake service answers from its own documents again.
        w.cloud.functions().clearReplies();
        // With the rows gone, the retry button is the first button found in the list; with rows
        // present this could pick a Revoke button.
        QPushButton *retry = list->findChild<QPushButton *>();
        QCOMPARE(retry->text(), "Try again");
        QTest::mouseClick(retry, Qt::LeftButton);
        // Three rows again: the refused removal left Ann a member.
        QTRY_COMPARE(rowTexts(list).size(), 3);
        QVERIFY(!list->hasLoadError());
    }

    // A removal that ends after the dialog closed shows nothing and reloads nothing.
    void closingDuringARemovalTouchesNothing()
    {
        CompanyWorld w;
        QCoro::Task<void> shown = showRevokeMemberDialog(w.window());
        TeamMemberList *list = shownList(w.window());
        QTRY_COMPARE(rowTexts(list).size(), 3);
        // The delay leaves time to close the dialog while the removal is still unanswered.
        w.cloud.functions().queueFault(fakecloud::ReplyFault::delay(300));
        QTest::mouseClick(revokeButtonOf(list, "bob@acme.test"), Qt::LeftButton);
        QTRY_VERIFY(CompanyWorld::messageDialog(w.window()));
        CompanyWorld::pressInOverlay(w.window(), "Remove");
        // The request must have reached the service before the dialog closes, otherwise the test
        // would cover a removal that was never sent.
        QTRY_COMPARE(w.callsOf("revokeMember").size(), 1);
        CompanyWorld::tapOutside(w.window());
        // The dialog is finished from here on, so the list pointer is not used again; the
        // remaining checks look only at the service and the notices.
        QTRY_VERIFY(shown.isReady());

        // The removal went through; a later call's answer comes after the removal's.
        QTRY_COMPARE(typed::textOf(*w.cloud.documents().document("users/" + w.bobUid), "account_type"), "orvane_solo");
        // Waiting for this answer also runs the event loop, which gives a late notice or reload
        // the chance to appear before the two checks that expect none.
        awaitTask(callCloudFunction("getZdrModels"));
        QCOMPARE(w.takeNotices(), QStringList());
        // The single call is the load from when the dialog opened.
        QCOMPARE(w.callsOf("listCompanyMembers").size(), 1);
    }
};

QTEST_MAIN(TestRevokeMemberDialog)
#include "tst_revoke_member_dialog.moc"
