#include "auth/auth_util.h"
#include "components/auth_user_stream/auth_user_stream.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

class TestAuthUserStream : public QObject
{
    Q_OBJECT
private slots:
    // The content is made at once and made anew on every value of the user-document
    // stream; the old content goes, and only the newest one shows inside the view.
    void rebuildsOnEveryUserDocumentValue()
    {
        int builds = 0;
        AuthUserStream view([&builds] { return new QLabel(QString::number(++builds)); });
        view.show();
        QCOMPARE(builds, 1);
        QPointer<QWidget> first = view.content();
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), &view);

        emit authenticatedUserStream().userRecord(std::nullopt);
        QCOMPARE(builds, 2);
        auto *second = qobject_cast<QLabel *>(view.content());
        QVERIFY(second && second != first);
        QCOMPARE(second->text(), QStringLiteral("2"));
        QCOMPARE(second->parentWidget(), &view);
        QTRY_VERIFY(second->isVisible());
        QTRY_VERIFY(!first); // the old content is deleted

        emit authenticatedUserStream().userRecord(std::nullopt);
        QCOMPARE(builds, 3);
        QTRY_COMPARE(view.findChildren<QLabel *>().size(), 1);
        QCOMPARE(view.findChild<QLabel *>()->text(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestAuthUserStream)
#include "tst_auth_user_stream.moc"
