/*
 * Runs the document client against a local fake cloud and checks value encoding, reads, writes,
 * access rules, transport failures and watches. Each test gets a fresh fixture, builds a client
 * whose token callback stands for one user, and waits for calls through awaitOutcome, which yields
 * a value, a done flag or an error. Results are checked from both sides: what the client returns,
 * and what the store holds or the server recorded. Tests put typed wire values into the store
 * directly, while the client deals in plain QVariants. Faults are queued before the call they are
 * meant to hit, and watch tests wait on signals because watches poll.
 */
#include "await_outcome.h"
#include "document_rest_client.h"
#include "document_values.h"
#include "fakecloud_fixture.h"
#include "http_call.h"
#include "identity_rest_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using fakecloud::ReplyFault;
namespace typed = fakecloud::typed;

namespace {

// Serves as both the input and the expected result of the round trip, so a new kind of value added
// here is covered in both directions.
DocumentData everyKind()
{
    // 2^53 + 1 is 9007199254740993, which a double cannot hold; it would become 9007199254740992.
    // Any detour through a JSON number therefore shows up as a wrong last digit.
    const qint64 beyondDouble = (qint64(1) << 53) + 1;
    // Besides one field per kind, the map holds the awkward forms: non-ASCII text with quotes, the
    // smallest 64-bit integer, empty containers, and a key with a dot that must not be split into
    // a path of two fields.
    return {
        {QStringLiteral("text"), QStringLiteral("Grüße \"quoted\"")},
        {QStringLiteral("big"), QVariant::fromValue(beyondDouble)},
        {QStringLiteral("negative"), QVariant::fromValue(std::numeric_limits<qint64>::min())},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("flag"), true},
        {QStringLiteral("when"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 891), Qt::UTC)},
        {QStringLiteral("where"), QVariant::fromValue(GeoPoint{52.52, -13.4})},
        {QStringLiteral("nothing"), QVariant()},
        {QStringLiteral("nested"),
         QVariantMap{{QStringLiteral("inner"), QVariantMap{{QStringLiteral("n"), QVariant::fromValue(qint64(7))}}},
                     {QStringLiteral("list"), QVariantList{QStringLiteral("a"), 1.5, QVariantMap{}}}}},
        {QStringLiteral("empty list"), QVariantList{}},
        {QStringLiteral("a.dotted"), QStringLiteral("stays one field")},
    };
}

} // namespace

class TestDocumentClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeCloudFixture> m_cloud;
    // Borrowed from m_cloud, so it is valid only between init and cleanup.
    fakecloud::DocumentsService *m_documents = nullptr;

    // An empty uid stands for nobody signed in. The short default poll interval keeps the watch
    // tests quick; a test that must rule out polling passes a long one instead.
    std::unique_ptr<DocumentRestClient> clientFor(const QString &uid, std::chrono::milliseconds callTimeout = std::chrono::milliseconds(3000),
                                                  std::chrono::milliseconds pollInterval = std::chrono::milliseconds(40))
    {
        return std::make_unique<DocumentRestClient>(
            m_cloud->documentsBaseUrl(), FakeCloudFixture::projectId(),
            [uid]() -> QCoro::Task<QString> {
                // The co_return below makes this lambda a coroutine, so the exception surfaces
                // where the client awaits the token, not where it calls the lambda. The client
                // reports it as "unauthenticated", which accessIsRefused relies on.
                if (uid.isEmpty())
                    throw std::runtime_error("nobody is signed in");
                co_return FakeCloudFixture::testToken(uid);
            },
            callTimeout, pollInterval);
    }

    template<typename T>
    static QString errorCode(const AwaitOutcome<DocumentError, T> &outcome)
    {
        // A call that succeeds against expectation gives "(none)", so the comparison fails with a
        // readable text instead of reading an empty optional.
        return outcome.error ? outcome.error->code() : QStringLiteral("(none)");
    }

private slots:
    void init()
    {
        // Qt Test calls init before every test function and every data row, so no documents,
        // queued faults or recorded requests carry over. Checks on the request list depend on
        // this.
        m_cloud = std::make_unique<FakeCloudFixture>();
        QVERIFY(m_cloud->isListening());
        m_documents = &m_cloud->documents();
    }

    // Runs after a failed test too. Clients and watches are locals of the test function and are
    // already destroyed here, so the server outlives them.
    void cleanup() { m_cloud.reset(); }

    void valueCodec_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QVariant>("value");
        // The 64-bit integer travels as a string because many JSON readers turn numbers into
        // doubles.
        QTest::newRow("integer beyond 2^53 as exact text")
            << QByteArray(R"({"integerValue":"9007199254740993"})") << QVariant::fromValue(qint64(9007199254740993));
        QTest::newRow("integer sent as a JSON number") << QByteArray(R"({"integerValue":42})")
                                                       << QVariant::fromValue(qint64(42));
        // The offset is taken off and digits beyond milliseconds are cut: 03:04:05.123456789+02:00
        // becomes 01:04:05.123 UTC.
        QTest::newRow("timestamp with nanoseconds and offset")
            << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05.123456789+02:00"})")
            << QVariant(QDateTime(QDate(2026, 1, 2), QTime(1, 4, 5, 123), Qt::UTC));
        // An absent coordinate reads as 0, not as an error.
        QTest::newRow("geo point without latitude") << QByteArray(R"({"geoPointValue":{"longitude":3.5}})")
                                                    << QVariant::fromValue(GeoPoint{0, 3.5});
        // A map or an array without its inner member is an empty container, which must stay
        // distinct from a null value.
        QTest::newRow("map without fields") << QByteArray(R"({"mapValue":{}})") << QVariant(QVariantMap());
        QTest::newRow("array without values") << QByteArray(R"({"arrayValue":{}})") << QVariant(QVariantList());
        // JSON has no literal for infinity, so this double arrives as text.
        QTest::newRow("infinite double") << QByteArray(R"({"doubleValue":"-Infinity"})")
                                         << QVariant(-std::numeric_limits<double>::infinity());
    }

    void valueCodec()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QVariant, value);
        const QVariant decoded = decodeDocumentValue(QJsonDocument::fromJson(wire).object());
        // QVariant equality converts between numeric types, so a double 42.0 would equal the
        // integer 42. Comparing the types first catches an integer decoded as a double.
        QCOMPARE(decoded.metaType(), value.metaType());
        QCOMPARE(decoded, value);
        // The round trip starts from the value, not from the wire text, since several rows use
        // forms that the encoder need not write, such as an integer sent as a JSON number.
        QCOMPARE(decodeDocumentValue(encodeDocumentValue(value)), value);
    }

    void unreadableValues_data()
    {
        QTest::addColumn<QByteArray>("wire");
        // This is 2^63, one more than the largest qint64, so it has to be refused instead of
        // wrapping round or being clamped.
        QTest::newRow("integer out of range") << QByteArray(R"({"integerValue":"9223372036854775808"})");
        QTest::newRow("integer with a fraction") << QByteArray(R"({"integerValue":"1.5"})");
        // Without an offset the text names no definite instant, and reading it as local time would
        // give different results on different machines.
        QTest::newRow("timestamp without offset") << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05"})");
        QTest::newRow("unknown kind") << QByteArray(R"({"vectorValue":{}})");
        // A value object carries exactly one kind; with two there is no rule for which one counts.
        QTest::newRow("two kinds") << QByteArray(R"({"stringValue":"a","booleanValue":true})");
    }

    void unreadableValues()
    {
        QFETCH(QByteArray, wire);
        try {
            decodeDocumentValue(QJsonDocument::fromJson(wire).object());
            QFAIL("decoded an unreadable value");
        } catch (const DocumentError &error) {
            // Unreadable input is reported as "data-loss" and not replaced by a default. An
            // exception of another type would pass this handler by and fail the test.
            QCOMPARE(error.code(), QStringLiteral("data-loss"));
        }
    }

    // Every timestamp that decodes can be written back; an offset that carries the time past
    // the years 1-9999 in UTC is refused on reading, where it has no written form.
    void timestampsAtTheEdgesRoundTripOrAreRefused_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::newRow("last instant") << "9999-12-31T23:59:59.999Z" << "9999-12-31T23:59:59.999Z";
        // The written form carries three millisecond digits even when they are zero, so it can
        // differ from the text that was read.
        QTest::newRow("first instant") << "0001-01-01T00:00:00Z" << "0001-01-01T00:00:00.000Z";
        // Taking off +01:00 moves the time back to 22:59:59 UTC, still within year 9999.
        QTest::newRow("late, offset keeps the year") << "9999-12-31T23:59:59+01:00" << "9999-12-31T22:59:59.000Z";
        QTest::newRow("early, offset keeps the year") << "0001-01-01T00:00:00-01:00" << "0001-01-01T01:00:00.000Z";
        // Taking off -01:00 moves the time forward to 00:59:59 UTC on 1 January 10000, which needs
        // a five-digit year.
        QTest::newRow("late, offset passes year 9999") << "9999-12-31T23:59:59-01:00" << "";
        QTest::newRow("early, offset before year 1") << "0001-01-01T00:00:00+01:00" << "";
        // The hour 24 means midnight at the start of the next day, here 1 January 10000, so it
        // falls outside the range even with no offset.
        QTest::newRow("midnight at the end of year 9999") << "9999-12-31T24:00:00Z" << "";
    }
    void timestampsAtTheEdgesRoundTripOrAreRefused()
    {
        QFETCH(QString, wire);
        QFETCH(QString, written);
        const QJsonObject value{{"timestampValue", wire}};
        if (written.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DocumentError, decodeDocumentValue(value));
            return;
        }
        const QVariant decoded = decodeDocumentValue(value);
        const QJsonObject encoded = encodeDocumentValue(decoded);
        QCOMPARE(encoded.value("timestampValue").toString(), written);
        // Decoding the written text again must give the same value, which shows that writing lost
        // nothing that reading had kept.
        QCOMPARE(decodeDocumentValue(encoded), decoded);
    }

    void valueOfUnsupportedTypeIsRefused()
    {
        try {
            // QSize is a valid QVariant content that has no wire kind. The encoder must throw,
            // because a silent null would wipe the field in the store.
            encodeDocumentValue(QVariant(QSize(1, 2)));
            QFAIL("encoded a size");
        } catch (const DocumentError &error) {
            QCOMPARE(error.code(), QStringLiteral("invalid-argument"));
        }
        try {
            // The write side guards the same limit as the read side: year 10000 is refused here as
            // a bad argument, while unreadable input is "data-loss".
            encodeDocumentValue(QVariant(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)));
            QFAIL("encoded a time without a written form");
        } catch (const DocumentError &error) {
            QCOMPARE(error.code(), QStringLiteral("invalid-argument"));
        }
    }

    void everyKindRoundTrips()
    {
        auto client = clientFor(QStringLiteral("u1"));
        QVERIFY(awaitOutcome<DocumentError>(client->set(QStringLiteral("users/u1"), everyKind())).done);

        // The wire form keeps the 64-bit integer as exact decimal text.
        const auto stored = m_documents->document(QStringLiteral("users/u1"));
        QVERIFY(stored);
        QCOMPARE(stored->value("big").toObject().value("integerValue").toString(), QStringLiteral("9007199254740993"));
        QCOMPARE(stored->value("when").toObject().value("timestampValue").toString(),
                 QStringLiteral("2026-03-04T05:06:07.891Z"));

        const auto read = awaitOutcome<DocumentError>(client->get(QStringLiteral("users/u1")));
        QVERIFY(read.value);
        QVERIFY(read.value->exists);
        QCOMPARE(read.value->path, QStringLiteral("users/u1"));
        QCOMPARE(read.value->data, everyKind());
        // Map equality may compare an integer with a double as doubles, and then
        // 9007199254740992.0 would pass the check above. Reading the value as a 64-bit integer
        // shows the exact number.
        QCOMPARE(read.value->data.value("big").toLongLong(), (qint64(1) << 53) + 1);

        // Every call carried the user's token.
        for (const auto &request : m_cloud->server().requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer id-token-u1"));
    }

    void idsWithUrlCharactersStayOneSegment()
    {
        // Left unescaped in a URL, "?" would start a query, "#" would start a fragment and "%41"
        // would be decoded to "A". The percent sign itself must therefore be escaped for the id to
        // arrive unchanged.
        const QString uid = QStringLiteral("u 1?x=1#%41");
        auto client = clientFor(uid);
        const QString path = QStringLiteral("users/") + uid;
        QVERIFY(awaitOutcome<DocumentError>(client->set(path, {{QStringLiteral("n"), 1}})).done);
        // Looking into the store directly shows the id as the server understood it. A get alone
        // could succeed even if set and get bent the path in the same way.
        QCOMPARE(m_documents->documentPaths(QStringLiteral("users")), QStringList{path});
        QCOMPARE(awaitOutcome<DocumentError>(client->get(path)).value->data.value("n").toLongLong(), 1);
    }

    void tokensOfTheIdentityServiceAreAccepted()
    {
        const QString uid = m_cloud->identity().addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
        AppConfig config;
        config.projectId = FakeCloudFixture::projectId();
        config.apiKey = QStringLiteral("client-key");
        config.identityBaseUrl = m_cloud->identityBaseUrl();
        config.tokenBaseUrl = m_cloud->tokenBaseUrl();
        IdentityRestClient identity(config, nullptr, std::chrono::seconds(3));
        // The sign-in has to finish first, because the document client below takes its token from
        // this session.
        QVERIFY(awaitOutcome<IdentityError>(
                    identity.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")))
                    .value);
        // The callback holds a reference to identity, which must outlive the client. Being
        // declared later, the client is destroyed first.
        DocumentRestClient client(m_cloud->documentsBaseUrl(), config.projectId,
                                  [&identity]() { return identity.idToken(false); }, std::chrono::seconds(3),
                                  std::chrono::milliseconds(40));
        // The path uses the uid of the new account, so the store has to find that same uid in the
        // token to let the user in.
        const QString path = QStringLiteral("users/") + uid;
        QVERIFY(awaitOutcome<DocumentError>(client.set(path, {{QStringLiteral("email"), QStringLiteral("ada@example.com")}})).done);
        QCOMPARE(awaitOutcome<DocumentError>(client.get(path)).value->data.value("email").toString(),
                 QStringLiteral("ada@example.com"));
    }

    // A missing document is a normal answer to get: a snapshot with exists set to false and no
    // data. Callers must check exists, since no error is raised; update, by contrast, fails with
    // "not-found".
    void missingDocumentReadsAsAbsent()
    {
        auto client = clientFor(QStringLiteral("u1"));
        const auto read = awaitOutcome<DocumentError>(client->get(QStringLiteral("users/u1")));
        QVERIFY(read.value);
        QVERIFY(!read.value->exists);
        QVERIFY(read.value->data.isEmpty());
    }

    void updateChangesOnlyGivenFields()
    {
        auto client = clientFor(QStringLiteral("u1"));
        // Country and balance are left out of the change below and have to survive it, which sets
        // update apart from set.
        m_documents->putDocument(QStringLiteral("users/u1"),
                                 {{"display_name", typed::string("Old")}, {"country", typed::string("DE")},
                                  {"balance", typed::real(12)}});
        // The second key holds a space, a backtick and a backslash, which need quoting and
        // escaping in a field path. It must end up in the store under exactly this name.
        const DocumentData change{{QStringLiteral("display_name"), QStringLiteral("New")},
                                  {QStringLiteral("odd key`\\"), QStringLiteral("quoted")}};
        const auto outcome = awaitOutcome<DocumentError>(client->update(QStringLiteral("users/u1"), change));
        QVERIFY2(outcome.done, qPrintable(errorCode(outcome)));

        const auto read = awaitOutcome<DocumentError>(client->get(QStringLiteral("users/u1")));
        QCOMPARE(read.value->data, (DocumentData{{QStringLiteral("display_name"), QStringLiteral("New")},
                                                 {QStringLiteral("country"), QStringLiteral("DE")},
                                                 {QStringLiteral("balance"), 12.0},
                                                 {QStringLiteral("odd key`\\"), QStringLiteral("quoted")}}));
    }

    // Unlike set, which creates a document that is not there, update requires it to exist.
    void updateOfMissingDocumentIsNotFound()
    {
        auto client = clientFor(QStringLiteral("u1"));
        const DocumentData change{{QStringLiteral("display_name"), QStringLiteral("New")}};
        QCOMPARE(errorCode(awaitOutcome<DocumentError>(client->update(QStringLiteral("users/u1"), change))),
                 QStringLiteral("not-found"));
        // Not even an empty update may bring the document into being.
        QCOMPARE(errorCode(awaitOutcome<DocumentError>(client->update(QStringLiteral("users/u1"), {}))),
                 QStringLiteral("not-found"));
        // The store is asked directly, so a document created in spite of the reported error would
        // be noticed.
        QVERIFY(!m_documents->document(QStringLiteral("users/u1")));
    }

    void createGivesTheNewPath()
    {
        auto client = clientFor(QStringLiteral("admin"));
        const DocumentData company{{QStringLiteral("company_name"), QStringLiteral("Acme")},
                                   {QStringLiteral("admin_uid"), QStringLiteral("admin")},
                                   {QStringLiteral("max_seats"), QVariant::fromValue(qint64(0))},
                                   {QStringLiteral("active_seats_count"), QVariant::fromValue(qint64(1))},
                                   {QStringLiteral("subscription_status"), QStringLiteral("pending_payment")}};
        // The caller gives just the collection; the id is chosen during the call and comes back as
        // part of the whole path, ready to be passed to get.
        const auto created = awaitOutcome<DocumentError>(client->create(QStringLiteral("companies"), company));
        QVERIFY(created.value);
        QVERIFY(created.value->startsWith(QStringLiteral("companies/")));
        // The collection holds exactly one document, and its path is the one returned.
        QCOMPARE(m_documents->documentPaths(QStringLiteral("companies")), QStringList{*created.value});
        QCOMPARE(awaitOutcome<DocumentError>(client->get(*created.value)).value->data, company);
    }

    // A company written whole at an id its writer picked: written again (a retry after a
    // lost reply), it stays one document; once the service has taken it over, the
    // writer's rewrite is refused and changes nothing.
    void aDocumentSetAgainAtItsChosenIdStaysOne()
    {
        // The id is made locally and without a request, so the writer knows the path before the
        // first attempt and can repeat the write to the same place.
        const QString id = newDocumentId();
        // The pattern ends in \z because "$" would also accept a newline after the twentieth
        // character.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{20}\\z")).match(id).hasMatch());
        QVERIFY(newDocumentId() != id);
        auto client = clientFor(QStringLiteral("admin"));
        const QString path = QStringLiteral("companies/") + id;
        DocumentData company{{QStringLiteral("company_name"), QStringLiteral("Acme")},
                             {QStringLiteral("admin_uid"), QStringLiteral("admin")},
                             {QStringLiteral("max_seats"), QVariant::fromValue(qint64(0))},
                             {QStringLiteral("active_seats_count"), QVariant::fromValue(qint64(1))},
                             {QStringLiteral("subscription_status"), QStringLiteral("pending_payment")}};
        QVERIFY(awaitOutcome<DocumentError>(client->set(path, company)).done);
        // The changed name shows that the second set really replaces the content and is not
        // dropped as a duplicate.
        company.insert(QStringLiteral("company_name"), QStringLiteral("Acme Corp"));
        QVERIFY(awaitOutcome<DocumentError>(client->set(path, company)).done);
        QCOMPARE(m_documents->documentPaths(QStringLiteral("companies")), QStringList{path});
        QCOMPARE(awaitOutcome<DocumentError>(client->get(path)).value->data, company);

        // Changes the store behind the client's back, standing in for the service that moves the
        // status from "pending_payment" to "active".
        m_documents->mergeFields(path, {{"subscription_status", typed::string("active")}});
        // The local copy still says "pending_payment", so accepting this write would undo the
        // change of status.
        QCOMPARE(errorCode(awaitOutcome<DocumentError>(client->set(path, company))),
                 QStringLiteral("permission-denied"));
        QCOMPARE(m_documents->stringField(path, QStringLiteral("subscription_status")),
                 std::optional(QStringLiteral("active")));
    }

    // The operation column holds a verb and, for an update, the name of the field to write after a
    // space. Rows with the same user and document can thus test different fields.
    void accessIsRefused_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::newRow("read another user") << "u1" << "get" << "users/u2" << "permission-denied";
        QTest::newRow("write another user") << "u1" << "set" << "users/u2" << "permission-denied";
        // Owning the document is not enough: the user u2 may not write this field even in
        // users/u2.
        QTest::newRow("own balance") << "u2" << "update balance" << "users/u2" << "permission-denied";
        QTest::newRow("own starter credit") << "u2" << "update starter_credit_granted" << "users/u2"
                                            << "permission-denied";
        QTest::newRow("company of others") << "u1" << "get" << "companies/c1" << "permission-denied";
        QTest::newRow("member changes company") << "member" << "update company_name" << "companies/c1"
                                                << "permission-denied";
        QTest::newRow("admin sets subscription") << "admin" << "update subscription_status" << "companies/c1"
                                                 << "permission-denied";
        QTest::newRow("other collection") << "u1" << "get" << "secrets/x" << "permission-denied";
        QTest::newRow("nobody signed in") << "" << "get" << "users/u1" << "unauthenticated";
        // If a URL resolved the "..", this path would lead from users to companies/c1, so it is
        // refused as a malformed path.
        QTest::newRow("path escapes its collection") << "u1" << "get" << "users/../companies/c1" << "invalid-argument";
        // A document path alternates collection and id, so a single segment names a collection and
        // cannot be read as a document.
        QTest::newRow("collection path as document") << "u1" << "get" << "users" << "invalid-argument";
    }

    void accessIsRefused()
    {
        QFETCH(QString, uid);
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, code);
        // The user document and the company exist, so a refusal on them cannot be confused with a
        // document that is not there.
        m_documents->putDocument(QStringLiteral("users/u2"), {{"balance", typed::real(5)}});
        m_documents->putDocument(QStringLiteral("companies/c1"),
                                 {{"admin_uid", typed::string("admin")},
                                  {"member_uids", typed::stringList({QStringLiteral("member")})},
                                  {"subscription_status", typed::string("pending_payment")}});
        // For a path with no document this is an empty optional, and the comparison at the end
        // then checks that the refused call created nothing.
        const auto before = m_documents->document(path);
        auto client = clientFor(uid);
        QString actual;
        if (operation == QLatin1String("get")) {
            actual = errorCode(awaitOutcome<DocumentError>(client->get(path)));
        } else if (operation == QLatin1String("set")) {
            actual = errorCode(awaitOutcome<DocumentError>(client->set(path, {{QStringLiteral("x"), 1}})));
        } else {
            // Takes everything after the first space, so "update balance" gives "balance".
            const QString field = operation.section(QLatin1Char(' '), 1);
            actual = errorCode(awaitOutcome<DocumentError>(client->update(path, {{field, QStringLiteral("active")}})));
        }
        QCOMPARE(actual, code);
        QCOMPARE(m_documents->document(path), before);
        // The other codes are decided in the client itself. No request may have left, neither
        // without a token nor with a malformed path.
        if (code != QLatin1String("permission-denied"))
            QVERIFY(m_cloud->server().requests().isEmpty());
    }

    // The counterpart to the refused rows: the uid in admin_uid and those in member_uids can read
    // the company.
    void companyMemberReads()
    {
        m_documents->putDocument(QStringLiteral("companies/c1"),
                                 {{"admin_uid", typed::string("admin")},
                                  {"member_uids", typed::stringList({QStringLiteral("member")})}});
        for (const QString &uid : {QStringLiteral("admin"), QStringLiteral("member")}) {
            // A client is tied to one uid by its token callback, so each reader needs its own.
            auto client = clientFor(uid);
            QVERIFY(awaitOutcome<DocumentError>(client->get(QStringLiteral("companies/c1"))).value);
        }
    }

    void transportFailures_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("code");
        QTest::newRow("dropped") << int(ReplyFault::Kind::Drop) << "unavailable";
        // This fault gives no reply at all, so the client's own time limit has to end the call.
        QTest::newRow("no answer in time") << int(ReplyFault::Kind::Hang) << "deadline-exceeded";
        QTest::newRow("corrupt body") << int(ReplyFault::Kind::Corrupt) << "data-loss";
    }

    void unreachableStoreIsUnavailable()
    {
        // Listening for a moment and closing again yields a port number where nobody answers, so
        // the connection fails without relying on a fixed port.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // The token callback succeeds, so the error can only come from the connection.
        DocumentRestClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/documents").arg(port)),
                                  FakeCloudFixture::projectId(),
                                  []() -> QCoro::Task<QString> { co_return FakeCloudFixture::testToken("u1"); },
                                  std::chrono::seconds(3), std::chrono::milliseconds(40));
        QCOMPARE(errorCode(awaitOutcome<DocumentError>(client.get(QStringLiteral("users/u1")))),
                 QStringLiteral("unavailable"));
    }

    void transportFailures()
    {
        QFETCH(int, fault);
        QFETCH(QString, code);
        m_documents->putDocument(QStringLiteral("users/u1"), {{"country", typed::string("DE")}});
        // The network stack tries a broken connection again by itself (three times in all).
        m_documents->queueFault({ReplyFault::Kind(fault), 0}, 3);
        // The short limit keeps the row without an answer from taking the default three seconds.
        auto client = clientFor(QStringLiteral("u1"), std::chrono::milliseconds(300));
        QCOMPARE(errorCode(awaitOutcome<DocumentError>(client->get(QStringLiteral("users/u1")))), code);
        // Faults that a row did not use up would otherwise hit the next call.
        m_documents->clearFaults();
        // The next call goes through.
        QVERIFY(awaitOutcome<DocumentError>(client->get(QStringLiteral("users/u1"))).value);
    }

    // A poll is awaited by nobody: a failure of any kind is reported and polling goes on.
    void watchSurvivesAFailureOfAnyKind()
    {
        m_documents->putDocument(QStringLiteral("users/u1"), {{"balance", typed::real(1)}});
        // The counter is shared, so it stays the same one if the callback is copied, and it lives
        // as long as a copy does.
        auto calls = std::make_shared<int>(0);
        DocumentRestClient client(m_cloud->documentsBaseUrl(), FakeCloudFixture::projectId(),
                                  [calls]() -> QCoro::Task<QString> {
                                      // Only the first token request throws, so the first poll
                                      // fails and the later ones go through. An int gets past
                                      // handlers for std::exception, leaving catch (...) as the
                                      // one way to stop it.
                                      if (++*calls == 1)
                                          throw 42; // not a std::exception
                                      co_return FakeCloudFixture::testToken(QStringLiteral("u1"));
                                  },
                                  std::chrono::seconds(3), std::chrono::milliseconds(40));
        // Must be registered before the poll runs. The test also fails if the warning does not
        // appear, so the report in the log is checked as well.
        QTest::ignoreMessage(QtWarningMsg, "Document watch: a poll failed: Unknown failure");
        auto watch = client.watch(QStringLiteral("users/u1"));
        // The spies are attached after watch() has returned, so the first poll must deliver its
        // result later, from the event loop; a signal sent inside watch() would be lost here.
        QSignalSpy snapshots(watch.get(), &DocumentWatch::snapshot);
        QSignalSpy failures(watch.get(), &DocumentWatch::failed);
        // The first poll failed, so a snapshot can only come from a later one, which proves that
        // polling went on.
        QVERIFY(snapshots.wait(2000));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first().toString(), QStringLiteral("unknown"));
    }


    void watchEmitsAtStartThenOnlyOnChange()
    {
        m_documents->putDocument(QStringLiteral("users/u1"), {{"balance", typed::real(1)}});
        auto client = clientFor(QStringLiteral("u1"));
        auto watch = client->watch(QStringLiteral("users/u1"));
        QSignalSpy snapshots(watch.get(), &DocumentWatch::snapshot);
        QSignalSpy failures(watch.get(), &DocumentWatch::failed);

        QVERIFY(snapshots.wait(2000));
        QCOMPARE(snapshots.first().first().value<DocumentSnapshot>().data.value("balance"), QVariant(1.0));
        // Several polls of an unchanged document, one of them failing, emit nothing more.
        m_documents->queueFault(ReplyFault::drop(), 3);
        // Three dropped connections make up one failed poll, since the network stack uses all
        // three attempts within a single call. That is why one failure is expected and not three.
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 2000);
        QCOMPARE(failures.first().first().toString(), QStringLiteral("unavailable"));
        // Counting further requests proves that polls took place; waiting for a fixed time would
        // also pass if polling had stopped.
        const int requests = m_cloud->server().requests().size();
        QTRY_VERIFY_WITH_TIMEOUT(m_cloud->server().requests().size() >= requests + 3, 2000);
        QCOMPARE(snapshots.size(), 1);

        // This change bypasses the client, so the watch can learn of it only by polling.
        m_documents->mergeFields(QStringLiteral("users/u1"), {{"balance", typed::real(2)}});
        QTRY_COMPARE_WITH_TIMEOUT(snapshots.size(), 2, 2000);
        QCOMPARE(snapshots.last().first().value<DocumentSnapshot>().data.value("balance"), QVariant(2.0));

        // Removal counts as a change and arrives as a snapshot with exists set to false, not as a
        // failure.
        m_documents->removeDocument(QStringLiteral("users/u1"));
        QTRY_COMPARE_WITH_TIMEOUT(snapshots.size(), 3, 2000);
        QVERIFY(!snapshots.last().first().value<DocumentSnapshot>().exists);

        // A dropped watch polls no more: while a watch of another document, polling at
        // the same pace, reads three more times, the dropped one reads at most once (the
        // poll already under way).
        auto readsOf = [this](const QByteArray &document) {
            // Requests are matched by the end of their path, which tells the two user documents
            // apart whatever the base URL is.
            int count = 0;
            for (const fakecloud::HttpRequest &request : m_cloud->server().requests())
                count += request.path.endsWith(document) ? 1 : 0;
            return count;
        };
        m_documents->putDocument(QStringLiteral("users/u2"), {{"balance", typed::real(1)}});
        auto pacer = client->watch(QStringLiteral("users/u2"));
        watch.reset();
        // Both counts are taken before the event loop runs again, so they describe the same
        // moment, right after the watch was dropped.
        const int droppedReads = readsOf("/users/u1");
        const int pacerReads = readsOf("/users/u2");
        QTRY_VERIFY_WITH_TIMEOUT(readsOf("/users/u2") >= pacerReads + 3, 2000);
        QVERIFY(readsOf("/users/u1") <= droppedReads + 1);
    }

    // A watch stopped while its poll waits for the store ends the poll with it, at once.
    void stoppedWatchEndsItsPollAtOnce()
    {
        m_documents->putDocument(QStringLiteral("users/u1"), {{"balance", typed::real(1)}});
        auto client = clientFor(QStringLiteral("u1"));
        // The delay is longer than the client's three-second limit, so the request is still open
        // when the watch is stopped.
        m_documents->queueFault(ReplyFault::delay(5000));
        auto watch = client->watch(QStringLiteral("users/u1"));
        // The request must be under way first; stopping the watch earlier would leave nothing to
        // cancel and prove nothing.
        QTRY_COMPARE(HttpCall::requestsInFlight(), 1);
        watch.reset();
        // The event loop does not run between the reset and this check, so destroying the watch
        // has to end the request directly and not through a later event.
        QCOMPARE(HttpCall::requestsInFlight(), 0);
    }

    // A screen that writes a document and routes on it right away must not wait for the
    // next poll to see its own write.
    void ownWriteReachesEveryWatchAtOnce()
    {
        m_documents->putDocument(QStringLiteral("users/u1"), {{"display_name", typed::string(QStringLiteral("Ann"))}});
        // With an hour between polls, a snapshot after the first one can only come from the
        // client's own write.
        auto client = clientFor(QStringLiteral("u1"), std::chrono::milliseconds(3000), std::chrono::hours(1));
        auto first = client->watch(QStringLiteral("users/u1"));
        auto second = client->watch(QStringLiteral("users/u1"));
        QSignalSpy firstSnapshots(first.get(), &DocumentWatch::snapshot);
        QSignalSpy secondSnapshots(second.get(), &DocumentWatch::snapshot);
        // A watch emits once at the start and then only on change, so a sum of two means one
        // snapshot from each. Writing sooner could merge the first read with the new content and
        // upset the counts below.
        QTRY_COMPARE_WITH_TIMEOUT(firstSnapshots.size() + secondSnapshots.size(), 2, 2000);

        // One write has to reach both watches of the same path, not just the one opened first or
        // last.
        awaitTask(client->update(QStringLiteral("users/u1"), {{QStringLiteral("display_name"), QStringLiteral("Bea")}}));
        QTRY_COMPARE_WITH_TIMEOUT(firstSnapshots.size(), 2, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(secondSnapshots.size(), 2, 2000);
        QCOMPARE(secondSnapshots.last().first().value<DocumentSnapshot>().data.value("display_name"), QVariant(QStringLiteral("Bea")));

        // A full set must notify the watches just as an update does.
        awaitTask(client->set(QStringLiteral("users/u1"), {{QStringLiteral("display_name"), QStringLiteral("Cy")}}));
        QTRY_COMPARE_WITH_TIMEOUT(firstSnapshots.size(), 3, 2000);
    }
};

QTEST_GUILESS_MAIN(TestDocumentClient)
#include "tst_document_client.moc"
