/*
 * Tests the reading of streamed model replies at two levels. The first group hands bytes straight
 * to the parser and checks line counting, the choice of text, provider, usage and errors, and the
 * UTF-8 rules. The second runs whole requests against a fake server on loopback, where a scenario
 * chosen by the model name scripts the reply with its pauses, splits and resets. There, capture()
 * turns the end of a request into an Outcome, and stream() runs an event loop until that has
 * happened. Errors reported by the other side arrive inside a result, while time-outs, lost
 * connections, bad encoding and refused addresses are thrown.
 */
#include "app_timings.h"
#include "custom_code/actions/prompt_engine/event_stream_parser.h"
#include "custom_code/actions/prompt_engine/event_stream_reader.h"
#include "event_stream_support.h"
#include "fakecloud_fixture.h"
#include "model_routing_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

using namespace PromptEngine;

using namespace std::chrono_literals;
using fakecloud::HttpRequest;
using fakecloud::ReplyScript;
namespace sse = fakecloud::sse;

// Needed for the "error" column of events_data(). The macro specialises a Qt template, so it has
// to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Makes one data line and the blank line that closes the event, so the parser counts two lines for
// it. The JSON must not contain a raw line end, or the event would break in two.
QByteArray sseLine(const QByteArray &json)
{
    return QByteArray("data: ") + json + "\n\n";
}

// How one request ended. A returned stream fills `result`, even if it carries an error text, and a
// StreamFailure fills `failure` and `failureText`, so a finished request has one or the other.
struct Outcome
{
    bool done = false;
    // Borrowed, and null when nobody runs a loop for this request, as in attemptsRunInParallel().
    QEventLoop *waiter = nullptr;
    std::optional<StreamResult> result;
    std::optional<StreamFailure::Kind> failure;
    QString failureText;
};

// Writes through `outcome` after it has been suspended, so the pointed-to object must stay at its
// address until `done` is set. The model is taken by value because the coroutine can outlive the
// caller's argument.
QCoro::Task<> capture(Outcome *outcome, QString model, std::chrono::milliseconds timeout)
{
    // The fake's demo answers quote the question "Hi", and lineEndingsOverTheWire() compares that
    // text, so a change here has to be made there too.
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                                               {QStringLiteral("content"), QStringLiteral("Hi")}}}},
                           {QStringLiteral("stream"), true}};
    try {
        const QByteArrayList pieces{QJsonDocument(body).toJson(QJsonDocument::Compact)};
        outcome->result = co_await _streamCompletion(QStringLiteral("sk-test"), pieces, timeout);
    } catch (const StreamFailure &failure) {
        // Copies what the tests need, since the exception object does not outlive this handler.
        outcome->failure = failure.kind();
        outcome->failureText = QString::fromStdString(failure.what());
    }
    // Set before the loop is told to quit, so that whoever wakes up finds the outcome complete.
    outcome->done = true;
    if (outcome->waiter)
        outcome->waiter->quit();
}

// Runs one attempt against the fake and waits for its end.
Outcome stream(const QString &model, std::chrono::milliseconds timeout = 2000ms)
{
    // A plain event loop: polling with sleeps would slow the byte-by-byte replies down.
    QEventLoop loop;
    Outcome outcome;
    outcome.waiter = &loop;
    QCoro::Task<> task = capture(&outcome, model, timeout);
    // Guards against a request that hangs despite its own time-out. With the loop as context
    // object the timer dies when this function returns, so it cannot fire during a later test.
    QTimer::singleShot(15000, &loop, [] { qFatal("the stream never ended"); });
    // A request may finish before its first suspension. Its quit() would then have reached a loop
    // that was not running yet, and exec() would wait until the guard above aborts the program.
    if (!outcome.done)
        loop.exec();
    // The outcome is handed out by value, and the loop it points to ends with this function.
    outcome.waiter = nullptr;
    return outcome;
}

// Names no Content-Length, so the scripts built on it mark the end of the body by closing the
// connection.
ReplyScript streamHead()
{
    return ReplyScript().head(200, {{"Content-Type", "text/event-stream"}, {"Connection", "close"}});
}

// One stream that mixes what a parser has to cope with: CRLF, CR and LF line ends, a comment, a
// field other than data, "data:" with and without the space, characters of two, three and four
// bytes, and an event after "[DONE]". The expected reading is "Grüße " + "✓ 😀" + " end", with
// provider P1 (the first) and prompt_tokens 4 (the last).
const QByteArray kRecorded = ": keep-alive\r\n\r\n"
                             "data: {\"provider\":\"P1\",\"choices\":[{\"delta\":{\"content\":\"Grüße \"}}]}\r\n\r\n"
                             "event: message\r\n"
                             "data:{\"provider\":\"P2\",\"choices\":[{\"delta\":{\"content\":\"✓ 😀\"}}],"
                             "\"usage\":{\"prompt_tokens\":3}}\r\r"
                             "data: {\"choices\":[{\"delta\":{\"content\":\" end\"}}],\"usage\":{\"prompt_tokens\":4}}\n\n"
                             "data: [DONE]\r\n\r\n"
                             "data: {\"choices\":[{\"delta\":{\"content\":\"after done\"}}]}\n\n";

} // namespace

// The functions ending in _data fill the table for the function of the same name, which QtTest
// then runs once per row, with init() before each run.
class TestEventStreamReader : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The timings are shared by the whole program, and keepAlivesPastTheCapAbandonTheStream()
        // changes them. Without this reset its cap of 0 would reach the tests after it.
        appTimings() = AppTimings{};
    }

    void timingDefaults()
    {
        // A fresh object instead of the shared one, so the check sees the built-in values whatever
        // a test has set.
        const AppTimings defaults;
        QCOMPARE(defaults.textModelTimeoutMs, 120000);
        QCOMPARE(defaults.mediaModelTimeoutMs, 180000);
        QCOMPARE(defaults.streamCapMs, 600000);
    }

    // ---- the parser on its own ----

    void everySplitGivesTheSameResult()
    {
        // The reading in one piece is checked against literal values first, because the loop below
        // only compares with it and would accept a mistake common to both.
        const StreamResult whole = parseEventStream(kRecorded);
        QCOMPARE(whole.text, QStringLiteral("Grüße ✓ 😀 end"));
        QCOMPARE(whole.provider, QStringLiteral("P1"));
        QCOMPARE(whole.usage->value(QStringLiteral("prompt_tokens")).toInt(), 4);
        QVERIFY(!whole.error);
        // Leaves at least one byte on both sides and visits every position between, so cuts fall
        // inside characters, between CR and LF, and within "[DONE]".
        for (qsizetype cut = 1; cut < kRecorded.size(); ++cut) {
            EventStreamParser parser;
            parser.feed(QByteArrayView(kRecorded).first(cut));
            parser.feed(QByteArrayView(kRecorded).sliced(cut));
            parser.finish();
            // A character cut in two must not count as bad encoding while its remaining bytes are
            // still to come. The message names the cut that failed.
            QVERIFY2(!parser.malformed(), qPrintable(QString::number(cut)));
            QCOMPARE(parser.result().text, whole.text);
            QCOMPARE(parser.result().usage, whole.usage);
        }
        // The hardest split: no character beyond ASCII and no CRLF arrives whole. finish() is not
        // needed, since the recorded bytes end with a line end and leave no open line behind.
        EventStreamParser bytewise;
        for (char byte : kRecorded)
            bytewise.feed(QByteArrayView(&byte, 1));
        QCOMPARE(bytewise.result().text, whole.text);
    }

    void lineEndsAreCountedOnce_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("lines");
        QTest::newRow("LF") << QList<QByteArray>{"a\nb\n"} << 2;
        QTest::newRow("CR") << QList<QByteArray>{"a\rb\r"} << 2;
        QTest::newRow("CRLF") << QList<QByteArray>{"a\r\nb\r\n"} << 2;
        // The CR already ends the line, so the LF that opens the next piece belongs to it and adds
        // nothing: "a" and "b" make 2, not 4.
        QTest::newRow("CR | LF across pieces") << QList<QByteArray>{"a\r", "\nb\r", "\n"} << 2;
        // An empty piece must not make the parser forget that the last byte it saw was a CR.
        QTest::newRow("CR | empty piece | LF") << QList<QByteArray>{"a\r", "", "\nb\n"} << 2;
        // A CR after a CR is a line end of its own: "a", an empty line and "b" make 3.
        QTest::newRow("CR then CR") << QList<QByteArray>{"a\r", "\rb\n"} << 3;
        // Only CR followed by LF is a pair. In the opposite order both count, with an empty line
        // between them.
        QTest::newRow("LF CR is two ends") << QList<QByteArray>{"a\n\rb\n"} << 3;
        // feed() reports 1 here, and the open "b" is counted by finish(), which brings the sum to
        // 2.
        QTest::newRow("unterminated last line") << QList<QByteArray>{"a\nb"} << 2;
    }
    void lineEndsAreCountedOnce()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, lines);
        EventStreamParser parser;
        int seen = 0;
        for (const QByteArray &piece : pieces)
            seen += parser.feed(piece);
        // The end of input closes a line that has no line end; for the rows that end in one this
        // adds 0.
        seen += parser.finish();
        QCOMPARE(seen, lines);
    }

    void events_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("error");
        const std::optional<QString> none;
        // Rows put this event after something that must be skipped, to show that reading goes on,
        // or after something that must stop the parser, where reading on would give "HelloHello".
        const QByteArray hello = sseLine(R"({"choices":[{"delta":{"content":"Hello"}}]})");

        QTest::newRow("comment, other field, empty data are skipped")
            << (": ping\nevent: x\nid: 4\ndata:\ndata:   \n" + hello) << "Hello" << none;
        QTest::newRow("[DONE] without blank ends") << (hello + "data:[DONE]\n" + hello) << "Hello" << none;
        QTest::newRow("[DONE] with blanks ends") << (hello + "data:   [DONE]  \n" + hello) << "Hello" << none;
        QTest::newRow("no [DONE]: what arrived") << hello << "Hello" << none;
        // These lines have no blank line between them, so a bad data line must not spoil the ones
        // that follow it.
        QTest::newRow("invalid JSON and non-objects skipped")
            << ("data: {oops\ndata: [1,2]\ndata: \"x\"\ndata: 5\n" + hello) << "Hello" << none;
        // A bare number as content is dropped here, unlike a number as the text of a content part,
        // which the row on content parts expects as "7".
        QTest::newRow("missing or odd choices skipped")
            << (sseLine(R"({"choices":[]})") + sseLine(R"({"choices":["x"]})") + sseLine(R"({"choices":{"a":1}})")
                + sseLine(R"({"choices":[{"delta":"x"}]})") + sseLine(R"({"choices":[{"delta":{"content":5}}]})") + hello)
            << "Hello" << none;
        QTest::newRow("escapes in the text")
            << sseLine("{\"choices\":[{\"delta\":{\"content\":\"caf\\u00e9 \\ud83d\\ude00 \\\"q\\\" \\\\ \\/\\n\\t\"}}]}")
            << QStringLiteral("café \U0001F600 \"q\" \\ /\n\t") << none;
        // Settles two rules at once: "B" replaces "A" within one object, and "C" is left out
        // because it sits in the second choice.
        QTest::newRow("a repeated member: the last counts")
            << sseLine(R"({"choices":[{"delta":{"content":"A","content":"B"}},{"delta":{"content":"C"}}]})") << "B" << none;
        QTest::newRow("numbers, literals and nesting beside the text")
            << sseLine(R"({"a":-0.5e+10,"b":[true,false,null,{},[[0]]],"choices":[{"index":0,"delta":{"content":"A"}}]})")
            << "A" << none;
        // The text stands before the mistake in all three chunks: a trailing comma, one brace too
        // many, and a number with a leading zero. A parser that passed text on while scanning
        // would let X, Y or Z through, so a chunk has to be checked to its end first.
        QTest::newRow("text in a chunk that is not JSON is skipped")
            << (sseLine(R"({"choices":[{"delta":{"content":"X"}}],})") + sseLine(R"({"choices":[{"delta":{"content":"Y"}}]}})")
                + sseLine(R"({"choices":[{"delta":{"content":"Z"}}],"n":01})") + hello)
            << "Hello" << none;
        // "A" is taken and 7 is written out as text. The image part, the upper-case type, the bare
        // string "C" and the part without a text member add nothing.
        QTest::newRow("content parts: only exact type text")
            << sseLine(R"({"choices":[{"delta":{"content":[{"type":"text","text":"A"},{"type":"image_url","image_url":{}},)"
                     R"({"type":"TEXT","text":"B"},"C",{"type":"text"},{"type":"text","text":7}]}}]})")
            << "A7" << none;
        // An error ends the reading: the text before it is kept and the event after it is not
        // looked at.
        QTest::newRow("error object with message")
            << (hello + sseLine(R"({"error":{"message":"Rate limit hit","code":429}})") + hello) << "Hello"
            << std::optional<QString>(QStringLiteral("Rate limit hit"));
        QTest::newRow("error object without message")
            << sseLine(R"({"error":{"code":500}})") << "" << std::optional<QString>(QStringLiteral("Stream error"));
        // A null message counts as a missing one and gets the same stand-by text, not the word
        // "null".
        QTest::newRow("error object with null message")
            << sseLine(R"({"error":{"message":null}})") << "" << std::optional<QString>(QStringLiteral("Stream error"));
        QTest::newRow("error as plain text") << sseLine(R"({"error":"boom"})") << ""
                                             << std::optional<QString>(QStringLiteral("boom"));
        QTest::newRow("error as number") << sseLine(R"({"error":42})") << "" << std::optional<QString>(QStringLiteral("42"));
        // A message that is neither text nor null is still shown, as compact JSON.
        QTest::newRow("error message as object")
            << sseLine(R"({"error":{"message":{"a":1}}})") << "" << std::optional<QString>(QStringLiteral("{\"a\":1}"));
        QTest::newRow("null error is no error") << (sseLine(R"({"error":null})") + hello) << "Hello" << none;
        // The choice holds both an error and a delta. The error wins, and its "X" does not join
        // the text.
        QTest::newRow("choice error after text")
            << (hello + sseLine(R"({"choices":[{"error":{"message":"Overloaded"},"delta":{"content":"X"}}]})"))
            << "Hello" << std::optional<QString>(QStringLiteral("Overloaded"));
        QTest::newRow("choice error without message")
            << sseLine(R"({"choices":[{"error":{}}]})") << "" << std::optional<QString>(QStringLiteral("Stream error"));
    }
    void events()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, error);
        const StreamResult result = parseEventStream(stream);
        QCOMPARE(result.text, text);
        QCOMPARE(result.error, error);
    }

    void firstProviderAndLastUsage()
    {
        // Four chunks against two opposite rules. An empty provider does not take the first place,
        // so "First" does, and "Second" comes too late. For usage the latest object counts: the
        // string is passed over, 2 replaces 1, and the 3 in the error chunk is not taken.
        const StreamResult result = parseEventStream(sseLine(R"({"provider":"","usage":{"n":1}})")
                                                + sseLine(R"({"provider":"First","usage":"not an object"})")
                                                + sseLine(R"({"provider":"Second","usage":{"n":2}})")
                                                + sseLine(R"({"error":{"message":"x"},"provider":"Z","usage":{"n":3}})"));
        QCOMPARE(result.provider, QStringLiteral("First"));
        QCOMPARE(result.usage, std::optional<QJsonObject>(QJsonObject{{QStringLiteral("n"), 2}}));
    }

    void audioChunksAndTranscript()
    {
        // The length is given because the third byte is zero, where a C string would end.
        const QByteArray bytes("\xff\xfe\x00\x10\xfb\xef?", 7);
        QByteArray urlSafe = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // Makes sure the sample really differs from the ordinary alphabet. Here it does: the
        // leading ff fe 00 encodes to "__4A" instead of "//4A".
        QVERIFY(urlSafe.contains('-') || urlSafe.contains('_'));
        // Audio is decoded chunk by chunk. Data that is no Base64 is dropped, as are the five
        // characters "abcde", since a single character left over after a group of four cannot form
        // a byte. The transcript beside dropped data still counts, and the number 5 is added as
        // text, giving "Hel" + "lo" + "5".
        const StreamResult result =
            parseEventStream(sseLine(R"({"choices":[{"delta":{"audio":{"data":")" + bytes.left(3).toBase64() + R"(","transcript":"Hel"}}}]})")
                       + sseLine(R"({"choices":[{"delta":{"audio":{"data":"!!not base64!!","transcript":"lo"}}}]})")
                       + sseLine(R"({"choices":[{"delta":{"audio":{"data":"abcde"}}}]})")
                       + sseLine(R"({"choices":[{"delta":{"audio":{"data":")" + urlSafe + R"("}}}]})")
                       + sseLine(R"({"choices":[{"delta":{"audio":{"transcript":5}}}]})"));
        // 3 bytes from the ordinary alphabet with padding allowed, then all 7 from the URL-safe
        // one without padding.
        QCOMPARE(result.audioBytes, bytes.left(3) + bytes);
        QCOMPARE(result.transcript, QStringLiteral("Hello5"));
    }

    void malformedUtf8StopsTheParser_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("in a data line") << QByteArray("data: {\"choices\":[{\"delta\":{\"content\":\"\xff\"}}]}\n");
        // c0 af spells "/" in two bytes where one is enough, which UTF-8 forbids.
        QTest::newRow("overlong inside a JSON text") << QByteArray("data: {\"a\":\"\xc0\xaf\"}\n");
        QTest::newRow("surrogate inside a JSON text") << QByteArray("data: {\"a\":\"\xed\xa0\x80\"}\n");
        QTest::newRow("cut character inside a JSON text") << QByteArray("data: {\"a\":\"\xe2\x82\"}\n");
        // f4 90 80 80 would be U+110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF inside a JSON text") << QByteArray("data: {\"a\":\"\xf4\x90\x80\x80\"}\n");
        QTest::newRow("in a key") << QByteArray("data: {\"\xff\":1}\n");
        QTest::newRow("outside a JSON text") << QByteArray("data: {\"a\":1}\xff\n");
        // A comment carries nothing the reader uses, yet its bytes are held to the same encoding
        // rule.
        QTest::newRow("in a comment") << QByteArray(": \xc3\x28\n");
        QTest::newRow("overlong encoding") << QByteArray("data: \"\xc0\xaf\"\n");
        QTest::newRow("encoded surrogate") << QByteArray(": \xed\xa0\x80\n");
        // Has no line end, and two bytes of a three-byte character could still be completed, so
        // the verdict can come only with finish().
        QTest::newRow("cut character at the end") << QByteArray("data: {\"a\":\"\xe2\x82");
    }
    void malformedUtf8StopsTheParser()
    {
        QFETCH(QByteArray, stream);
        EventStreamParser parser;
        parser.feed(stream);
        parser.finish();
        QVERIFY(parser.malformed());
        // Bad encoding also has to end the reading, so that a caller feeding in a loop knows to
        // give up.
        QVERIFY(parser.stopped());
    }

    void capEndsAtTheNextLineBeforeLookingAtIt()
    {
        EventStreamParser parser;
        // One data line and one blank line.
        QCOMPARE(parser.feed(sseLine(R"({"choices":[{"delta":{"content":"A"}}]})")), 2);
        // The second argument says that the time allowed for the stream is over. No line ends in
        // this piece, so the parser counts 0 and does not stop yet.
        QCOMPARE(parser.feed("data: {\"choices\":[{\"delta\":{\"content\":\"B\"", true), 0);
        QVERIFY(!parser.stopped());
        // Completes a valid event with the text "B". The line end is what stops the parser, and it
        // does so before reading the line, so the text stays "A".
        parser.feed("}}]}\n", true);
        QVERIFY(parser.stopped());
        QCOMPARE(parser.result().text, QStringLiteral("A"));
        QCOMPARE(parser.result().error, std::optional<QString>(EventStreamParser::abandonedText()));
    }

    // ---- over loopback ----

    void lineEndingsOverTheWire_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("LF") << "fake/lines-lf";
        QTest::newRow("CR") << "fake/lines-cr";
        QTest::newRow("CRLF") << "fake/lines-crlf";
        QTest::newRow("keep-alive comments") << "fake/keepalive";
    }
    void lineEndingsOverTheWire()
    {
        QFETCH(QString, model);
        FakeCloudFixture cloud;
        const Outcome outcome = stream(model);
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        QVERIFY(!outcome.result->error);
        // The quoted "Hi" comes from the body that capture() sends.
        QCOMPARE(outcome.result->text, QStringLiteral("Demo answer from %1. You asked: Hi").arg(model));
        QCOMPARE(outcome.result->provider, fakecloud::ModelRoutingService::demoProvider());
        QVERIFY(outcome.result->usage->contains(QStringLiteral("cost")));
    }

    void splitsInsideLineEndsAndCharacters_data()
    {
        QTest::addColumn<QList<int>>("cuts");
        const QByteArray stream = kRecorded;
        // Offsets count bytes. The first CR is at 12, so a cut at 13 leaves the CR as the last
        // byte of one piece and its LF as the first of the next.
        const int crlf = int(stream.indexOf("\r\n")) + 1;
        const int utf8 = int(stream.indexOf("ü")) + 1;
        // Two of the four bytes go into each piece.
        const int emoji = int(stream.indexOf("😀")) + 2;
        const int loneCr = int(stream.indexOf("\r\r")) + 1;
        QTest::newRow("inside CRLF") << QList<int>{crlf};
        QTest::newRow("inside a two-byte character") << QList<int>{utf8};
        QTest::newRow("inside a four-byte character") << QList<int>{emoji};
        QTest::newRow("between two CRs") << QList<int>{loneCr};
        QTest::newRow("inside [DONE]") << QList<int>{int(stream.indexOf("[DO")) + 3};
        // The cuts are listed in rising order; a new one should keep to it.
        QTest::newRow("several") << QList<int>{crlf, utf8, utf8 + 20, emoji, loneCr};
    }
    void splitsInsideLineEndsAndCharacters()
    {
        QFETCH(QList<int>, cuts);
        FakeCloudFixture cloud;
        // The lambda holds `cuts` by reference. That works because stream() returns only after the
        // request has ended, and the fixture, declared later, is destroyed before the list.
        cloud.modelRouting().setScenario(QStringLiteral("t/split"), [&](const HttpRequest &) {
            return streamHead().writeSplit(kRecorded, cuts, 15).close();
        });
        const Outcome outcome = stream(QStringLiteral("t/split"));
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        // The same text as from the parser alone, so the event after "[DONE]" is left out over the
        // wire as well.
        QCOMPARE(outcome.result->text, QStringLiteral("Grüße ✓ 😀 end"));
        QCOMPARE(outcome.result->provider, QStringLiteral("P1"));
    }

    void oneBytePerWrite()
    {
        FakeCloudFixture cloud;
        const Outcome outcome = stream(QStringLiteral("fake/split-bytes"));
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        QCOMPARE(outcome.result->text, QStringLiteral("Grüße ✓ 😀 done"));
    }

    void requestCarriesTheHeadersAndBody()
    {
        FakeCloudFixture cloud;
        const Outcome outcome = stream(QStringLiteral("fake/lines-lf"));
        QVERIFY(outcome.result);
        const QList<HttpRequest> requests = cloud.server().requests();
        QCOMPARE(requests.size(), 1);
        const HttpRequest &request = requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/openrouter/api/v1/chat/completions"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-test"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.header("Accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.header("HTTP-Referer"), QByteArray("http://127.0.0.1/orvane"));
        QCOMPARE(request.header("X-Title"), QByteArray("ORVANE"));
        // Collects just the headers set by the reader, in order of arrival, and passes over those
        // the network library adds. Header names do not depend on case, hence toLower(). A header
        // sent twice would appear twice and fail the comparison.
        QStringList order;
        for (const auto &[name, value] : request.headers) {
            static const QStringList ours{"authorization", "content-type", "accept", "http-referer", "x-title"};
            if (ours.contains(QString::fromLatin1(name).toLower()))
                order.append(QString::fromLatin1(name).toLower());
        }
        // The extra parentheses keep the commas of the list from being read as macro arguments.
        QCOMPARE(order, (QStringList{"authorization", "content-type", "accept", "http-referer", "x-title"}));
        QCOMPARE(request.jsonBody().value(QStringLiteral("model")).toString(), QStringLiteral("fake/lines-lf"));
    }

    void errorEventsOverTheWire_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("before text") << "fake/error-before" << "" << "Provider returned error";
        QTest::newRow("after text") << "fake/error-after" << "Partial " << "Upstream stream interrupted";
        QTest::newRow("in the first choice") << "fake/choice-error" << "Partial " << "Model overloaded";
    }
    void errorEventsOverTheWire()
    {
        QFETCH(QString, model);
        QFETCH(QString, text);
        QFETCH(QString, error);
        FakeCloudFixture cloud;
        const Outcome outcome = stream(model);
        // An error event is no exception: the request yields a result that holds both the text so
        // far and the error.
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        QCOMPARE(outcome.result->text, text);
        QCOMPARE(outcome.result->error, std::optional<QString>(error));
    }

    void audioOverTheWire()
    {
        FakeCloudFixture cloud;
        const Outcome outcome = stream(QStringLiteral("fake/audio"));
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        QCOMPARE(outcome.result->audioBytes.size(), 960);
        // The size would also fit wrongly decoded bytes, so one byte from the middle is compared
        // too.
        QCOMPARE(outcome.result->audioBytes.at(7), char(49));
        QCOMPARE(outcome.result->transcript, QStringLiteral("Hello there."));
        QCOMPARE(outcome.result->usage->value(QStringLiteral("completion_tokens")).toInt(), 40);
    }

    // A failure status ends in a result whose error is the message from a JSON body, or "HTTP" and
    // the status when no such message can be had.
    void nonSuccessStatus_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("error");
        QTest::newRow("JSON error message") << "fake/http-429-json" << "Fake failure 429";
        QTest::newRow("HTML body") << "fake/http-503-html" << "HTTP 503";
        QTest::newRow("body not UTF-8") << "fake/http-500-badutf8" << "HTTP 500";
        // The status of the redirect itself is reported. The request count at the end of the test
        // shows that nothing was sent to its target.
        QTest::newRow("redirect is not followed") << "fake/redirect" << "HTTP 302";
        QTest::newRow("JSON without error message") << "t/json-no-message" << "HTTP 400";
        QTest::newRow("body stalls") << "t/stalled-body" << "HTTP 502";
        QTest::newRow("body cut by a reset") << "t/reset-body" << "HTTP 502";
    }
    void nonSuccessStatus()
    {
        QFETCH(QString, model);
        QFETCH(QString, error);
        FakeCloudFixture cloud;
        // Without a message the status speaks, not the "Stream error" that an error event of the
        // same shape would give.
        cloud.modelRouting().setScenario(QStringLiteral("t/json-no-message"), [](const HttpRequest &) {
            return ReplyScript::json(400, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), 400}}}});
        });
        // Promises 100 bytes, sends fewer and then holds the connection for 1500 ms. The reader,
        // given 300 ms, has to stop waiting for the body and still report the status.
        cloud.modelRouting().setScenario(QStringLiteral("t/stalled-body"), [](const HttpRequest &) {
            return ReplyScript()
                .head(502, {{"Content-Type", "application/json"}, {"Content-Length", "100"}})
                .write("{\"error\":{\"message\":\"never")
                .wait(1500)
                .close();
        });
        // The 27 bytes sent are complete JSON with a message, but 100 were announced. The expected
        // "HTTP 502" shows that a body cut short is not used, even if it happens to parse. The
        // pause lets head and bytes arrive before the reset.
        cloud.modelRouting().setScenario(QStringLiteral("t/reset-body"), [](const HttpRequest &) {
            return ReplyScript()
                .head(502, {{"Content-Type", "application/json"}, {"Content-Length", "100"}})
                .write(R"({"error":{"message":"cut"}})")
                .wait(30)
                .reset();
        });
        const Outcome outcome = stream(model, 300ms);
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        QCOMPARE(outcome.result->error, std::optional<QString>(error));
        // Also shows that a failed request is not repeated at this level.
        QCOMPARE(cloud.server().requests().size(), 1);
    }

    // What a reply can make the reader hold is bounded: one event line, and the body of
    // a failure status (the status still decides).
    void repliesAreReadWithBounds_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("error");
        QTest::newRow("event line past 8 MiB") << "t/endless-line" << EventStreamParser::lineTooLongText();
        QTest::newRow("error body past 64 KiB") << "t/huge-error-body" << "HTTP 500";
    }
    void repliesAreReadWithBounds()
    {
        QFETCH(QString, model);
        QFETCH(QString, error);
        FakeCloudFixture cloud;
        cloud.modelRouting().setScenario(QStringLiteral("t/endless-line"), [](const HttpRequest &) {
            const QByteArray line = "data: " + QByteArray(EventStreamParser::kMaxLineBytes, 'a');
            return streamHead().writeSplit(line, {int(line.size() / 2)}, 20).wait(5000).close();
        });
        cloud.modelRouting().setScenario(QStringLiteral("t/huge-error-body"), [](const HttpRequest &) {
            // Valid JSON whose message would be read if the whole body were kept.
            const QByteArray body = R"({"error":{"message":"kept whole"}})" + QByteArray(100 * 1024, ' ');
            return ReplyScript::full(500, "application/json", body);
        });
        const Outcome outcome = stream(model);
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        // "kept whole" here would mean that the body was read past its bound.
        QCOMPARE(outcome.result->error, std::optional<QString>(error));
    }


    void failuresAreThrown_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<StreamFailure::Kind>("kind");
        QTest::newRow("stall before the headers") << "fake/stall-headers" << StreamFailure::Kind::Timeout;
        QTest::newRow("stall mid-stream") << "fake/stall-mid" << StreamFailure::Kind::Timeout;
        QTest::newRow("headers, then no first line") << "t/no-first-line" << StreamFailure::Kind::Timeout;
        QTest::newRow("bytes trickle but no line ends") << "t/trickle" << StreamFailure::Kind::Timeout;
        QTest::newRow("reset mid-stream with a length") << "t/reset-with-length" << StreamFailure::Kind::Connection;
        QTest::newRow("closed before the headers") << "t/closed" << StreamFailure::Kind::Connection;
        QTest::newRow("malformed UTF-8") << "t/bad-utf8" << StreamFailure::Kind::Decoding;
    }
    void failuresAreThrown()
    {
        QFETCH(QString, model);
        QFETCH(StreamFailure::Kind, kind);
        FakeCloudFixture cloud;
        // Longer than the 300 ms given to the reader below, so the stalling replies outlast it by
        // far.
        cloud.modelRouting().setStallMs(1500);
        cloud.modelRouting().setScenario(QStringLiteral("t/no-first-line"), [](const HttpRequest &) {
            return streamHead().wait(1500).close();
        });
        // Sends some bytes every 100 ms for 1.5 seconds, but no line end. A time-out restarted by
        // arriving bytes would not run out at 300 ms; it must be restarted by finished lines.
        cloud.modelRouting().setScenario(QStringLiteral("t/trickle"), [](const HttpRequest &) {
            ReplyScript script = streamHead();
            for (int i = 0; i < 15; ++i)
                script.write("data: {").wait(100);
            return script.close();
        });
        // With 4000 bytes announced, the network layer can tell that the reply was cut, so this
        // has to be a connection failure and not a short but valid stream.
        cloud.modelRouting().setScenario(QStringLiteral("t/reset-with-length"), [](const HttpRequest &) {
            return ReplyScript()
                .head(200, {{"Content-Type", "text/event-stream"}, {"Content-Length", "4000"}})
                .write(sse::event(sse::contentChunk(QStringLiteral("First "))))
                .wait(30)
                .reset();
        });
        cloud.modelRouting().setScenario(QStringLiteral("t/closed"), [](const HttpRequest &) {
            return ReplyScript().close();
        });
        // A good event comes first, to show that the bad encoding after it still fails the whole
        // request.
        cloud.modelRouting().setScenario(QStringLiteral("t/bad-utf8"), [](const HttpRequest &) {
            return streamHead().write(sse::event(sse::contentChunk(QStringLiteral("ok")))).write(": \xff\n").close();
        });
        const Outcome outcome = stream(model, 300ms);
        // Text received before the failure is not handed out: the exception takes the place of the
        // result.
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.failure, std::optional<StreamFailure::Kind>(kind));
    }

    void resetMidChunkNeverPassesTheHalfEvent()
    {
        // Qt 6.4 sometimes ends a chunked reply cut by a reset as if it were complete;
        // then the reply reads like a stream without "[DONE]".
        FakeCloudFixture cloud;
        const Outcome outcome = stream(QStringLiteral("fake/reset-mid-chunk"), 1000ms);
        if (outcome.failure) {
            QCOMPARE(*outcome.failure, StreamFailure::Kind::Connection);
        } else {
            // If the cut passes for a normal end, just the text of the finished event may appear.
            // A stream without "[DONE]" is not an error in itself, so none is expected.
            QCOMPARE(outcome.result->text, QStringLiteral("First "));
            QVERIFY(!outcome.result->error);
        }
    }

    void theTimeOutIsPerLineNotPerCall()
    {
        FakeCloudFixture cloud;
        cloud.modelRouting().setScenario(QStringLiteral("t/slow"), [](const HttpRequest &) {
            // The pauses add up to 100 + 6 × 100 = 700 ms, more than the 500 ms allowed, while no
            // single gap comes near it. A time-out for the whole call would fail this test.
            ReplyScript script = streamHead().wait(100);
            for (int i = 0; i < 6; ++i)
                script.write(sse::event(sse::contentChunk(QStringLiteral("x")))).wait(100);
            return script.write(sse::done()).close();
        });
        const Outcome outcome = stream(QStringLiteral("t/slow"), 500ms);
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        QCOMPARE(outcome.result->text, QStringLiteral("xxxxxx"));
    }

    void keepAlivesPastTheCapAbandonTheStream()
    {
        appTimings().streamCapMs = 0; // whole seconds: the first line from 1 s on ends it
        FakeCloudFixture cloud;
        cloud.modelRouting().setScenario(QStringLiteral("t/forever"), [](const HttpRequest &) {
            ReplyScript script = streamHead().write(sse::event(sse::contentChunk(QStringLiteral("early"))));
            // Comments keep coming for about 3 seconds, well past the 1 second at which the cap
            // takes effect. They arrive every 100 ms, so the time-out per line does not strike
            // first, and the cap alone can end the stream.
            for (int i = 0; i < 30; ++i)
                script.wait(100).write(": keep-alive\n");
            return script.close();
        });
        const Outcome outcome = stream(QStringLiteral("t/forever"));
        QVERIFY2(outcome.result, qPrintable(outcome.failureText));
        QCOMPARE(outcome.result->error, std::optional<QString>(EventStreamParser::abandonedText()));
    }

    void onlyHttpsLeavesThisMachine()
    {
        FakeCloudFixture cloud;
        // Plain http to another host. The other tests show that the fake on loopback is reached,
        // so the refusal depends on where the address leads.
        modelRoutingSettings().baseUrl = QUrl(QStringLiteral("http://example.com/openrouter"));
        const Outcome outcome = stream(QStringLiteral("fake/lines-lf"));
        QCOMPARE(outcome.failure, std::optional<StreamFailure::Kind>(StreamFailure::Kind::Refused));
        // Refused means that no request went out, not that its reply was thrown away.
        QVERIFY(cloud.server().requests().isEmpty());
    }

    void attemptsRunInParallel()
    {
        FakeCloudFixture cloud;
        cloud.modelRouting().setScenario(QStringLiteral("t/slow-start"), [](const HttpRequest &) {
            return streamHead().wait(600).write(sse::event(sse::contentChunk(QStringLiteral("ok")))).close();
        });
        constexpr int count = 10;
        // Given its full size before the loop starts, because the running tasks hold pointers to
        // the elements and a growing vector would move them.
        std::vector<Outcome> outcomes(count);
        // Keeps the task objects until all the outcomes have been checked.
        std::vector<QCoro::Task<>> tasks;
        for (Outcome &outcome : outcomes)
            tasks.push_back(capture(&outcome, QStringLiteral("t/slow-start"), 5000ms));
        // No outcome has a waiter here, so the flags are polled while events are processed.
        QVERIFY(QTest::qWaitFor([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome &o) { return o.done; }); }, 15000));
        for (const Outcome &outcome : outcomes)
            QCOMPARE(outcome.result->text, QStringLiteral("ok"));
        // The real proof of parallel running: ten replies of 600 ms one after another would take
        // about 6 seconds and still pass the wait above. QNetworkAccessManager opens at most six
        // connections to one host by default, so requests sharing one manager over HTTP/1.1 would
        // not reach a peak of ten.
        QCOMPARE(cloud.server().peakOpenRequests(), count);
    }
};

QTEST_GUILESS_MAIN(TestEventStreamReader)
#include "tst_event_stream_reader.moc"
