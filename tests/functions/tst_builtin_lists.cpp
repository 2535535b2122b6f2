/*
 * Pins three built-in lookups: whether a mail address belongs to a listed public domain, which
 * initials a name gives, and which countries are offered in what order. The counts are fixed
 * numbers, so adding or removing a list entry means changing them here too.
 */
#include "custom_code/functions/get_country_list.h"
#include "custom_code/functions/get_initials.h"
#include "custom_code/functions/is_public_domain.h"

#include <QTest>

class TestBuiltinLists : public QObject
{
    Q_OBJECT
private slots:
    void publicDomain_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("listed, capitals") << "Someone@GMAIL.COM" << true;
        // What follows the last at-sign is looked up: outlook.com is listed, so the acme.com
        // before it does not matter. The next row turns the two around.
        QTest::newRow("two at-signs: the last decides") << "a@acme.com@outlook.com" << true;
        QTest::newRow("two at-signs, business last") << "a@gmail.com@acme.com" << false;
        QTest::newRow("no at-sign") << "gmail.com" << false;
        QTest::newRow("sub-domain is no match") << "a@mail.gmail.com" << false;
        QTest::newRow("white space trimmed") << "a@ yahoo.com " << true;
    }
    void publicDomain()
    {
        QFETCH(QString, email);
        QFETCH(bool, isPublic);
        QCOMPARE(isPublicDomain(email), isPublic);
    }

    void publicDomainListIsFifteenLowerCaseDomains()
    {
        QCOMPARE(publicDomains().size(), 15);
        for (const QString &domain : publicDomains()) {
            QCOMPARE(domain, domain.toLower().trimmed());
            // Looks up each listed domain in capitals, which ties the list to the lookup: entries
            // are kept in lower case and the address is matched without regard to case.
            QVERIFY(isPublicDomain(QStringLiteral("someone@") + domain.toUpper()));
        }
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // A name with no letters to take gives U, so callers do not get an empty text.
        QTest::newRow("blank") << "   " << "U";
        QTest::newRow("empty") << "" << "U";
        QTest::newRow("one word") << "amira" << "A";
        // The middle word is skipped and the repeated blanks add nothing: ada and lovelace give
        // AL.
        QTest::newRow("first and last of three") << "  ada  byron lovelace " << "AL";
        // A letter outside the basic plane is taken whole, never half a pair.
        QTest::newRow("astral letter") << QString::fromUtf8("\xF0\x90\x90\xA8x y") << QString::fromUtf8("\xF0\x90\x90\x80Y");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(getInitials(name), initials);
    }

    void countries()
    {
        const QStringList list = getCountryList();
        QCOMPARE(list.size(), 194);
        QCOMPARE(list.first(), QStringLiteral("United Arab Emirates"));
        QCOMPARE(list.mid(0, 6), QStringList({"United Arab Emirates", "Saudi Arabia", "Qatar", "Kuwait", "Bahrain", "Oman"}));
        QCOMPARE(list.last(), QStringLiteral("Zimbabwe"));
        // A set drops duplicates, so a size equal to the list's shows that no country appears
        // twice.
        QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), 194);
        const QStringList rest = list.mid(6);
        // The first six stand outside the alphabet; the rest must be sorted as QString compares,
        // by character code and not by the rules of a language.
        QVERIFY(std::is_sorted(rest.begin(), rest.end()));
    }
};

QTEST_GUILESS_MAIN(TestBuiltinLists)
#include "tst_builtin_lists.moc"
