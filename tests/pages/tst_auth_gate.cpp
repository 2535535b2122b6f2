/*
 * Signs fake accounts in and checks where the gate at "/" sends them, or what it says when it
 * cannot go on. Each data row builds its own SignInWorld, sets up the account, its document and
 * any fault, and only then signs in. That order is needed because the gate reads the account by
 * itself once the sign-in lands. The tests then poll the router or the notice bar, since routing
 * finishes some time after the sign-in call.
 */
#include "await_outcome.h"
#include "backend/sqlite/sqlite_manager.h"
#include "identity_client.h"
#include "pages/auth_gate/auth_gate_widget.h"
#include "platform_services.h"
#include "sign_in_world.h"
#include "tessel/internationalization.h"
#include "tessel/notice_bar.h"

#include <QDir>
#include <QStackedWidget>
#include <QTest>

namespace typed = fakecloud::typed;

class TestAuthGate : public QObject
{
    Q_OBJECT
private slots:
    // A remembered or fresh sign-in reaches the gate at "/", which routes on its own
    // read of the account: exact type comparison, push for the member and solo types.
    void routesByAccountType_data()
    {
        QTest::addColumn<QString>("accountType"); // "-": no document
        QTest::addColumn<QString>("readFault");
        QTest::addColumn<QString>("route");
        // Number of locations the router holds at the end: 2 when the target was pushed over the
        // gate, 1 when nothing is left beneath it.
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("notices");
        const QStringList none;
        QTest::newRow("empty") << ""
                               << ""
                               << "auth_3_verifyemail" << 1 << none;
        QTest::newRow("solo") << "orvane_solo"
                              << ""
                              << "PaymentPage" << 2 << none;
        QTest::newRow("member") << "corp_member"
                                << ""
                                << "MultiPromptWorkspace" << 2 << none;
        QTest::newRow("admin") << "corp_admin"
                               << ""
                               << "MultiPromptWorkspace" << 1 << none;
        // A type that differs only in case is still not empty, so this row expects the workspace
        // at depth 1, not the verify page that empty and missing types get.
        QTest::newRow("other case") << "Corp_admin"
                                    << ""
                                    << "MultiPromptWorkspace" << 1 << none;
        QTest::newRow("no document") << "-"
                                     << ""
                                     << "auth_3_verifyemail" << 1 << none;
        QTest::newRow("read delayed past a poll") << "corp_member"
                                                  << "delay"
                                                  << "MultiPromptWorkspace" << 2 << none;
        // Ends on the same route and depth as "no document"; only the notice tells a failed read
        // from an account that has no document.
        QTest::newRow("read failing") << "corp_member"
                                      << "drop"
                                      << "auth_3_verifyemail" << 1
                                      << QStringList{"Couldn't load your account. Please try again."};
    }
    void routesByAccountType()
    {
        QFETCH(QString, accountType);
        QFETCH(QString, readFault);
        QFETCH(QString, route);
        QFETCH(int, depth);
        QFETCH(QStringList, notices);
        SignInWorld w;
        const QString uid = w.cloud.identity().addAccount("eve@example.com", "pw-Eve-1", "Eve", true);
        // "-" writes no document at all, while the "empty" row writes one whose account_type is an
        // empty string.
        if (accountType != "-")
            w.cloud.documents().putDocument("users/" + uid, {{"account_type", typed::string(accountType)}});
        if (readFault == "delay")
            w.cloud.documents().queueFault(fakecloud::ReplyFault::delay(300), 3);
        else if (readFault == "drop")
            w.cloud.documents().queueFault(fakecloud::ReplyFault::drop(), 1000);

        awaitTask(PlatformServices::identity().signInWithEmailAndPassword("eve@example.com", "pw-Eve-1"));
        QTRY_COMPARE_WITH_TIMEOUT(w.router().currentRouteName(), route, 10000);
        QCOMPARE(w.router().locations().size(), depth);
        // The gate must still be the bottom page of the stack; the cast gives null for any other
        // widget.
        if (depth == 2)
            QVERIFY(qobject_cast<AuthGate *>(w.router().view()->widget(0)));
        // The whole list is compared, so an unexpected notice fails the rows that expect none.
        QCOMPARE(w.takeNotices(), notices);
        w.cloud.documents().clearFaults();
    }

    // Neither the user's database file nor the shared one opens: the gate says so, in the
    // language in force, and sends the user nowhere, rather than stopping without a word.
    void aDatabaseThatCannotOpenIsTold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("english") << "en"
                                 << "Couldn't open your chats on this computer. Please try again.";
        QTest::newRow("arabic") << "ar"
                                << "تعذّر فتح محادثاتك على هذا الحاسوب. حاول مرة أخرى.";
    }
    void aDatabaseThatCannotOpenIsTold()
    {
        QFETCH(QString, language);
        QFETCH(QString, told);
        SignInWorld w;
        setAppLanguage(w.router().view(), language);
        const QString uid = w.cloud.identity().addAccount("fay@example.com", "pw-Fay-1", "Fay", true);
        // With a working database this type goes to the workspace, so staying put below comes from
        // the database and not from the account.
        w.cloud.documents().putDocument("users/" + uid, {{"account_type", typed::string("corp_admin")}});
        const QDir folder(SQLiteManager::databaseFolder());
        for (const QString &name : {QStringLiteral("orvane_local.db"), "orvane_" + uid + ".db"}) {
            // A regular file left under this name would make mkpath fail. The result is ignored
            // because the file may not exist.
            QFile::remove(folder.filePath(name));
            QVERIFY(folder.mkpath(name)); // a folder where the file should be
        }
        awaitTask(PlatformServices::identity().signInWithEmailAndPassword("fay@example.com", "pw-Fay-1"));
        QTRY_VERIFY_WITH_TIMEOUT(w.notices()->isShowing(), 5000);
        QCOMPARE(w.takeNotices(), QStringList{told});
        // Checked after the notice has appeared, when the gate has already reached its answer.
        QVERIFY(!w.gateHasRouted());
    }
};

QTEST_MAIN(TestAuthGate)
#include "tst_auth_gate.moc"
