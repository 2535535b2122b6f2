/*
 * Checks how stored documents become typed user and company records, and how the maps meant for
 * writing are built. The record tests put a path and a map into a DocumentSnapshot, pass it to a
 * fromSnapshot factory, then read the getters or expect a RecordError. The write-side tests skip
 * snapshots and look straight into the map a helper returns. The tests share no state, so their
 * order does not matter.
 */
#include "backend/schema/companies_record.h"
#include "backend/schema/firestore_util.h"
#include "backend/schema/users_record.h"
#include "tessel/util/lat_lng.h"

#include <QTest>

namespace {
// The fixed true marks the document as existing. A test for a missing document has to build its
// snapshot by hand.
DocumentSnapshot snapshot(const QString &path, const QVariantMap &data)
{
    return DocumentSnapshot{path, true, data};
}
} // namespace

class TestCloudRecords : public QObject
{
    Q_OBJECT
private slots:
    void usersRecordReadsNumbersAsTheirKinds()
    {
        // The stored value is the integer 12 while balance() gives a double, so a whole number
        // must be accepted where a fraction would be allowed.
        const UsersRecord withBalance =
            UsersRecord::fromSnapshot(snapshot(QStringLiteral("users/u1"), {{QStringLiteral("balance"), qint64(12)}}));
        QCOMPARE(withBalance.balance(), 12.0);
        // With no fields at all the record still loads. Most getters here fall back to a plain
        // default, while createdTime() reports absence through an empty optional.
        const UsersRecord empty = UsersRecord::fromSnapshot(snapshot(QStringLiteral("users/u1"), {}));
        QCOMPARE(empty.balance(), 0.0);
        QCOMPARE(empty.email(), QString());
        QVERIFY(!empty.createdTime().has_value());
        QVERIFY(!empty.starterCreditGranted());
    }

    // Each row describes a document with a single field of the wrong kind, so the error can come
    // from that field alone.
    void wrongKindsFailTheRecord_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("number under a text key") << "users" << "email" << QVariant(qint64(3));
        // QVariant would happily convert the text "12" to the number 12, so this row passes only
        // if the stored type is checked before any conversion.
        QTest::newRow("text under a number key") << "users" << "balance" << QVariant(QStringLiteral("12"));
        QTest::newRow("text under a flag key") << "users" << "starter_credit_granted" << QVariant(QStringLiteral("true"));
        QTest::newRow("text under a date key") << "users" << "created_time" << QVariant(QStringLiteral("2024"));
        QTest::newRow("fraction under an integer key") << "companies" << "max_seats" << QVariant(5.5);
        // Infinity equals its own rounded value, so a check for a fractional part alone would let
        // it through, and it has no qint64 equivalent.
        QTest::newRow("infinity under an integer key") << "companies" << "max_seats" << QVariant(qInf());
    }

    void wrongKindsFailTheRecord()
    {
        QFETCH(QString, collection);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const DocumentSnapshot s = snapshot(collection + QStringLiteral("/x"), {{key, value}});
        // The record type must be fixed at compile time, so the collection name picks the branch.
        // Any name other than "users" is read as a company.
        if (collection == QLatin1String("users"))
            QVERIFY_THROWS_EXCEPTION(RecordError, UsersRecord::fromSnapshot(s));
        else
            QVERIFY_THROWS_EXCEPTION(RecordError, CompaniesRecord::fromSnapshot(s));
    }

    // Counterpart of the 5.5 row above: a double is accepted under an integer key when nothing is
    // lost, so 5.0 becomes 5.
    void integralDoubleIsAWholeNumber()
    {
        const CompaniesRecord record = CompaniesRecord::fromSnapshot(
            snapshot(QStringLiteral("companies/c"), {{QStringLiteral("max_seats"), 5.0}}));
        QCOMPARE(record.maxSeats(), qint64(5));
    }

    // Empty data is accepted for an existing document, so here the false flag alone has to cause
    // the error.
    void missingDocumentFails()
    {
        QVERIFY_THROWS_EXCEPTION(RecordError, UsersRecord::fromSnapshot(DocumentSnapshot{QStringLiteral("users/u"), false, {}}));
    }

    // Identity goes by document path, not content: a and b differ in balance (1.0 and 2.0) yet are
    // equal, while c has another path.
    void recordsOfOneDocumentAreEqual()
    {
        const UsersRecord a = UsersRecord::fromSnapshot(snapshot(QStringLiteral("users/u"), {{QStringLiteral("balance"), 1.0}}));
        const UsersRecord b = UsersRecord::fromSnapshot(snapshot(QStringLiteral("users/u"), {{QStringLiteral("balance"), 2.0}}));
        const UsersRecord c = UsersRecord::fromSnapshot(snapshot(QStringLiteral("users/v"), {}));
        QVERIFY(a == b);
        // Equal records must hash alike, or a QSet or QHash could keep both as separate entries.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == c));
    }

    void textFormHidesSecrets()
    {
        // The two secret keys are planted at three depths: at the top, inside a map, and inside a
        // map within a list. The harmless email and theme values show that the rest is still
        // printed.
        const UsersRecord record = UsersRecord::fromSnapshot(snapshot(
            QStringLiteral("users/u"), {{QStringLiteral("encrypted_vault"), QStringLiteral("VAULT-SECRET")},
                                        {QStringLiteral("openRouterKey"), QStringLiteral("KEY-SECRET")},
                                        {QStringLiteral("email"), QStringLiteral("a@b.c")},
                                        {QStringLiteral("settings"),
                                         QVariantMap{{QStringLiteral("openRouterKey"), QStringLiteral("DEEP-KEY")},
                                                     {QStringLiteral("theme"), QStringLiteral("dark")}}},
                                        {QStringLiteral("backups"),
                                         QVariantList{QVariantMap{{QStringLiteral("encrypted_vault"),
                                                                   QStringLiteral("DEEP-VAULT")}}}}}));
        const QString text = record.toString();
        QVERIFY(text.startsWith(QStringLiteral("UsersRecord(reference: users/u, data: ")));
        QVERIFY(text.contains(QStringLiteral("a@b.c")));
        QVERIFY(!text.contains(QStringLiteral("VAULT-SECRET")));
        QVERIFY(!text.contains(QStringLiteral("KEY-SECRET")));
        QVERIFY(text.contains(QStringLiteral("settings: {theme: dark}")));
        // The list element stays as an empty map after its only key is dropped, so the list keeps
        // its length.
        QVERIFY(text.contains(QStringLiteral("backups: [{}]")));
        // Both nested secrets start with DEEP-, so this one check covers the map and the list.
        QVERIFY(!text.contains(QStringLiteral("DEEP-")));
        // Hiding applies to the text form only; the getter must still return the real value.
        QCOMPARE(record.encryptedVault(), QStringLiteral("VAULT-SECRET"));
    }

    void companyRefNamesThePlaceholderForNoCompany()
    {
        // An empty id would otherwise give a path that ends at the collection and names no
        // document.
        QCOMPARE(companyRef(QString()).path, QStringLiteral("companies/_none_"));
        QCOMPARE(companyRef(QStringLiteral("abc")).path, QStringLiteral("companies/abc"));
    }

    void usersDataHoldsOnlyGivenValues()
    {
        UsersRecordValues values;
        // A null string still counts as a given value, so its key must appear in the map. Fields
        // never assigned must leave no key, which the exact size of 2 confirms.
        values.displayName = QString();
        values.country = QStringLiteral("Oman");
        const QVariantMap data = createUsersRecordData(values);
        QCOMPARE(data.size(), 2);
        QVERIFY(data.contains(QStringLiteral("display_name")));
        QCOMPARE(data.value(QStringLiteral("display_name")).toString(), QString());
        QCOMPARE(data.value(QStringLiteral("country")).toString(), QStringLiteral("Oman"));
    }

    void companiesDataAlwaysStartsPendingWithOneSeat()
    {
        // The two absent arguments must leave their keys out altogether instead of storing null
        // entries.
        const QVariantMap data = createCompaniesRecordData(QStringLiteral("admin"), std::nullopt, std::nullopt,
                                                           QStringLiteral("acme.test"), QStringLiteral("team_one"));
        QCOMPARE(data.value(QStringLiteral("max_seats")).toLongLong(), 0);
        QCOMPARE(data.value(QStringLiteral("active_seats_count")).toLongLong(), 1);
        QCOMPARE(data.value(QStringLiteral("subscription_status")).toString(), QStringLiteral("pending_payment"));
        QVERIFY(!data.contains(QStringLiteral("company_name")));
        QVERIFY(!data.contains(QStringLiteral("created_at")));
    }

    void mergeNestedFieldsRegroupsDottedKeys()
    {
        // Covers three cases at once: a.b joins the map already under a beside x, a.c.d needs a
        // new map c on the way down, and e has no dot and stays put.
        QVariantMap data{{QStringLiteral("a.b"), 1},
                         {QStringLiteral("a.c.d"), 2},
                         {QStringLiteral("a"), QVariantMap{{QStringLiteral("x"), 0}}},
                         {QStringLiteral("e"), 3}};
        mergeNestedFields(data);
        const QVariantMap expected{
            {QStringLiteral("a"), QVariantMap{{QStringLiteral("x"), 0},
                                              {QStringLiteral("b"), 1},
                                              {QStringLiteral("c"), QVariantMap{{QStringLiteral("d"), 2}}}}},
            {QStringLiteral("e"), 3}};
        QCOMPARE(data, expected);
    }

    void readingDropsTheHelperKeyAndConvertsPoints()
    {
        // Reading also regroups dotted keys, so billing.plan is found as plan inside billing.
        // Points are converted both as single values and as list elements.
        const QVariantMap read = mapFromFirestore(
            {{QStringLiteral("billing.plan"), QStringLiteral("team_one")},
             {QStringLiteral("firestoreUtilData"), QVariantMap()},
             {QStringLiteral("where"), QVariant::fromValue(GeoPoint{1.5, 2.5})},
             {QStringLiteral("route"), QVariantList{QVariant::fromValue(GeoPoint{1, 2}), QVariant::fromValue(GeoPoint{3, 4})}}});
        QCOMPARE(read.value(QStringLiteral("billing")).toMap().value(QStringLiteral("plan")).toString(), QStringLiteral("team_one"));
        QVERIFY(!read.contains(QStringLiteral("firestoreUtilData")));
        QCOMPARE(read.value(QStringLiteral("where")).value<LatLng>().latitude, 1.5);
        QCOMPARE(read.value(QStringLiteral("route")).toList().at(1).value<LatLng>().longitude, 4.0);
    }

    void writingConvertsPointsBackAndRefusesMixedLists()
    {
        const QVariantMap written = mapToFirestore({{QStringLiteral("where"), QVariant::fromValue(LatLng{1.5, 2.5})},
                                                    {QStringLiteral("firestoreUtilData"), 1}});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(written.value(QStringLiteral("where")).value<GeoPoint>(), (GeoPoint{1.5, 2.5}));
        QVERIFY(!written.contains(QStringLiteral("firestoreUtilData")));
        // A list that mixes a point with text must be refused as a whole, not partly converted.
        QVERIFY_THROWS_EXCEPTION(RecordError,
                                 mapToFirestore({{QStringLiteral("mixed"),
                                                  QVariantList{QVariant::fromValue(LatLng{1, 2}), QStringLiteral("x")}}}));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCloudRecords)
#include "tst_cloud_records.moc"
