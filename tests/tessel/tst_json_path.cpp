/*
 * Checks a JSONPath engine from the query text up to the field look-up that callers use. Rows hold
 * a document, a query and the expected nodes as JSON text; the query is compiled, run on the
 * parsed document, and its node list is compared in compact form. Further tables cover queries
 * that must be refused, comparison rules and the translation of I-Regexp patterns. The last tests
 * cover getJsonField(), which turns a node list into one optional value and logs a bad path.
 */
#include "log_capture.h"
#include "tessel/util/json_path.h"
#include "tessel/util/jsonpath/iregexp.h"
#include "tessel/util/jsonpath/json_path_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using JsonPath::CompiledQuery;
using JsonPath::IRegexp;

namespace {

// Wraps the text in brackets so that a bare value such as 7 parses as well, then takes the element
// out. Pass a single value: "1,2" would give just 1, and an empty text gives an undefined value.
QJsonValue parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + json + "]", &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in a test row: %s", json.constData());
    return document.array().at(0);
}

// Turns the nodes into one JSON array, so order and duplicates count in a comparison and a failure
// prints readable text.
QByteArray shown(const QList<QJsonValue> &values)
{
    QJsonArray array;
    for (const QJsonValue &value : values)
        array.append(value);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

const QByteArray kBook0 =
    R"({"category":"reference","author":"Nigel Rees","title":"Sayings of the Century","price":8.95})";
const QByteArray kBook1 = R"({"category":"fiction","author":"Evelyn Waugh","title":"Sword of Honour","price":12.99})";
const QByteArray kBook2 =
    R"({"category":"fiction","author":"Herman Melville","title":"Moby Dick","isbn":"0-553-21311-3","price":8.99})";
const QByteArray kBook3 =
    R"({"category":"fiction","author":"J. R. R. Tolkien","title":"The Lord of the Rings","isbn":"0-395-19395-8","price":22.99})";
// Built from the four constants above. Within one source file such constants are initialised from
// top to bottom, so the parts must stay before the whole.
const QByteArray kBooks = "[" + kBook0 + "," + kBook1 + "," + kBook2 + "," + kBook3 + "]";
const QByteArray kBicycle = R"({"color":"red","price":399})";
const QByteArray kBookstore = "{\"store\":{\"book\":" + kBooks + ",\"bicycle\":" + kBicycle + "}}";

const QByteArray kLetters = R"(["a","b","c","d","e","f","g"])";
// Mixes numbers with maps whose "b" is a text or an empty map, so one filter meets values of
// different types.
const QByteArray kFilterA = R"([3,5,1,2,4,6,{"b":"j"},{"b":"k"},{"b":{}},{"b":"kilo"}])";
const QByteArray kFilterO = R"({"p":1,"q":2,"r":3,"s":5,"t":{"u":6}})";
const QByteArray kFilterDoc = "{\"a\":" + kFilterA + ",\"o\":" + kFilterO + ",\"e\":\"f\"}";
const QByteArray kDescendantA = R"([5,3,[{"j":4},{"k":6}]])";
const QByteArray kDescendantDoc = "{\"o\":{\"j\":1,\"k\":2},\"a\":" + kDescendantA + "}";
// Holds null as a member, as a list element and as a member name, to tell null apart from a
// missing value.
const QByteArray kNullDoc = R"({"a":null,"b":[null],"c":[{}],"null":1})";

// Call it after the three columns are added; the values are streamed in the order document, query,
// expected.
void row(const char *name, const QByteArray &document, const QString &query, const QByteArray &expected)
{
    QTest::newRow(name) << document << query << expected;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row.
// Renaming one of a pair means renaming both.
class TestJsonPath : public QObject
{
    Q_OBJECT
private slots:
    void rfcExamples_data();
    void rfcExamples();
    void descendantWildcardVisitsEveryValue();
    void rfcComparisons_data();
    void rfcComparisons();
    void invalidQueries_data();
    void invalidQueries();
    void compiledQueriesAreKept();
    void iRegexpTranslation_data();
    void iRegexpTranslation();
    void hostilePatternAnswersCorrectly();
    void getJsonFieldResultRules_data();
    void getJsonFieldResultRules();
    void getJsonFieldWarnsOnceForAnInvalidQuery();
};

// RFC 9535's example tables. Members of a map come in QJsonObject's order (by key),
// which the RFC leaves open; lists keep the RFC's order.
void TestJsonPath::rfcExamples_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("expected");

    // 1.5: the bookstore overview
    row("authors of all books", kBookstore, "$.store.book[*].author",
        R"(["Nigel Rees","Evelyn Waugh","Herman Melville","J. R. R. Tolkien"])");
    row("all authors", kBookstore, "$..author",
        R"(["Nigel Rees","Evelyn Waugh","Herman Melville","J. R. R. Tolkien"])");
    row("everything in the store", kBookstore, "$.store.*", "[" + kBicycle + "," + kBooks + "]");
    // The bicycle's 399 comes first because "bicycle" sorts before "book".
    row("prices in the store", kBookstore, "$.store..price", "[399,8.95,12.99,8.99,22.99]");
    row("third book", kBookstore, "$..book[2]", "[" + kBook2 + "]");
    row("third book's author", kBookstore, "$..book[2].author", R"(["Herman Melville"])");
    // A missing member gives an empty node list, not a null and not an error.
    row("third book's publisher", kBookstore, "$..book[2].publisher", "[]");
    // A negative index counts from the end: with four books, -1 + 4 = 3.
    row("last book", kBookstore, "$..book[-1]", "[" + kBook3 + "]");
    row("first two by index", kBookstore, "$..book[0,1]", "[" + kBook0 + "," + kBook1 + "]");
    row("first two by slice", kBookstore, "$..book[:2]", "[" + kBook0 + "," + kBook1 + "]");
    // A bare query in a filter tests existence, so the value of "isbn" does not matter.
    row("books with an isbn", kBookstore, "$..book[?@.isbn]", "[" + kBook2 + "," + kBook3 + "]");
    row("books under 10", kBookstore, "$..book[?@.price<10]", "[" + kBook0 + "," + kBook2 + "]");
    // 2.2.3 root identifier
    row("root", R"({"k":"v"})", "$", R"([{"k":"v"}])");
    // 2.3.1.3 name selectors
    const QByteArray names = R"({"o":{"j j":{"k.k":3}},"'":{"@":2}})";
    // Names with blanks or dots need the bracket form; "k.k" in quotes is one name and not two
    // steps.
    row("name with blank", names, "$.o['j j']", R"([{"k.k":3}])");
    row("names single quoted", names, "$.o['j j']['k.k']", "[3]");
    row("names double quoted", names, R"($.o["j j"]["k.k"])", "[3]");
    row("quote and at as names", names, R"($["'"]["@"])", "[2]");
    // 2.3.2.3 wildcard selector
    const QByteArray wild = R"({"o":{"j":1,"k":2},"a":[5,3]})";
    row("wildcard of root", wild, "$[*]", R"([[5,3],{"j":1,"k":2}])");
    row("wildcard of map", wild, "$.o[*]", "[1,2]");
    // Selectors in one bracket run one after the other and their results are joined, so the same
    // nodes appear twice.
    row("wildcard twice", wild, "$.o[*, *]", "[1,2,1,2]");
    row("wildcard of list", wild, "$.a[*]", "[5,3]");
    // 2.3.3.3 index selector
    row("index 1", R"(["a","b"])", "$[1]", R"(["b"])");
    row("index 0", R"(["a","b"])", "$[0]", R"(["a"])");
    row("index -2", R"(["a","b"])", "$[-2]", R"(["a"])");
    row("index past the end", R"(["a","b"])", "$[2]", "[]");
    // 2.3.4.3 array slice selector
    row("slice 1:3", kLetters, "$[1:3]", R"(["b","c"])");
    row("slice 5:", kLetters, "$[5:]", R"(["f","g"])");
    // Takes indexes 1 and 3; the next one, 5, is the end, which is left out.
    row("slice 1:5:2", kLetters, "$[1:5:2]", R"(["b","d"])");
    // Going down, it takes 5 and 3 and stops at 1, which is again left out.
    row("slice 5:1:-2", kLetters, "$[5:1:-2]", R"(["f","d"])");
    // With a negative step the missing bounds swap: it starts at the last element and runs through
    // the first.
    row("slice ::-1", kLetters, "$[::-1]", R"(["g","f","e","d","c","b","a"])");
    // A step of 0 selects nothing; it must neither fail nor loop for ever.
    row("slice step 0", kLetters, "$[::0]", "[]");
    // With seven letters, -100 becomes -93 and is then clamped to 0.
    row("slice clamped", kLetters, "$[-100:2]", R"(["a","b"])");
    // A slice applies to lists alone and finds nothing in a map.
    row("slice of a map", R"({"a":1})", "$[0:1]", "[]");
    // 2.3.5.3 filter selector
    row("filter equals text", kFilterDoc, "$.a[?@.b == 'kilo']", R"([{"b":"kilo"}])");
    row("filter in parentheses", kFilterDoc, "$.a[?(@.b == 'kilo')]", R"([{"b":"kilo"}])");
    // Maps have no order against a number, so they drop out without an error.
    row("filter greater", kFilterDoc, "$.a[?@>3.5]", "[5,4,6]");
    // An empty map still counts as an existing "b".
    row("filter existence", kFilterDoc, "$.a[?@.b]", R"([{"b":"j"},{"b":"k"},{"b":{}},{"b":"kilo"}])");
    // The filter runs over the root's members. The text under "e" has no children, so it falls
    // out.
    row("filter non-empty children", kFilterDoc, "$[?@.*]", "[" + kFilterA + "," + kFilterO + "]");
    // The inner @ is an element of the member that the outer @ stands for. None of the values in
    // "o" has a "b".
    row("nested filter", kFilterDoc, "$[?@[?@.b]]", "[" + kFilterA + "]");
    row("two filters", kFilterDoc, "$.o[?@<3, ?@<3]", "[1,2,1,2]");
    row("or", kFilterDoc, R"($.a[?@<2 || @.b == "k"])", R"([1,{"b":"k"}])");
    row("match", kFilterDoc, R"($.a[?match(@.b, "[jk]")])", R"([{"b":"j"},{"b":"k"}])");
    // Finds the "k" inside "kilo", which the match row above leaves out because match() needs the
    // whole text. The empty map is not a text, so both give false for it.
    row("search", kFilterDoc, R"($.a[?search(@.b, "[jk]")])", R"([{"b":"j"},{"b":"k"},{"b":"kilo"}])");
    row("and", kFilterDoc, "$.o[?@>1 && @<4]", "[2,3]");
    row("or of existence", kFilterDoc, "$.o[?@.u || @.x]", R"([{"u":6}])");
    // The numbers have no "b" and the root has no "x". Two missing values are equal, so exactly
    // the numbers are selected.
    row("nothing equals nothing", kFilterDoc, "$.a[?@.b == $.x]", "[3,5,1,2,4,6]");
    row("self equality", kFilterDoc, "$.a[?@ == @]", kFilterA);
    row("not", kFilterDoc, "$.a[?!@.b]", "[3,5,1,2,4,6]");
    // 3, 5, 4 and 6 fail on the first test and the maps on the second, which leaves 1 and 2.
    row("not of a group", kFilterDoc, "$.a[?!(@ > 2 || @.b)]", "[1,2]");
    // 2.4 function extensions
    const QByteArray lengths = R"(["ab","\ud834\udd1ex",[1,2],{"a":1,"b":2},2,true])";
    // The second text is three UTF-16 units but two code points. The number and the boolean have
    // no length, so their comparison with 2 is false.
    row("length in code points", lengths, "$[?length(@) == 2]", R"(["ab","𝄞x",[1,2],{"a":1,"b":2}])");
    // Counts nodes, so the text "ab" gives 0 here although its length is 2.
    row("count", lengths, "$[?count(@.*) == 2]", R"([[1,2],{"a":1,"b":2}])");
    row("length of a member", R"([{"authors":["a","b","c","d","e"]},{"authors":["a"]}])", "$[?length(@.authors) >= 5]",
        R"([{"authors":["a","b","c","d","e"]}])");
    // "1974-05-011" has one character more than the pattern allows, so a match on its beginning is
    // not enough.
    row("match is anchored", R"([{"date":"1974-05-01"},{"date":"1974-05-011"},{"date":"1974-06-01"}])",
        R"($[?match(@.date, "1974-05-..")])", R"([{"date":"1974-05-01"}])");
    row("search is not", R"([{"author":"Bob Smith"},{"author":"Rob"},{"author":"bob"}])",
        R"($[?search(@.author, "[BR]ob")])", R"([{"author":"Bob Smith"},{"author":"Rob"}])");
    // value() gives a result for exactly one node. The last element has two colours, so it yields
    // nothing, even though both are "red".
    row("value of one node", R"([{"color":"red"},{"a":{"color":"red"}},{"a":{"color":"red"},"b":{"color":"red"}}])",
        R"($[?value(@..color) == "red"])", R"([{"color":"red"},{"a":{"color":"red"}}])");
    // The pattern may itself come from a query, so it is known only when the query runs.
    row("pattern from the document", R"({"p":"a.","v":[{"s":"ab"},{"s":"b"}]})", "$.v[?match(@.s, $.p)]",
        R"([{"s":"ab"}])");
    // The query's own string literal turns the double backslash into one, leaving \d, which
    // I-Regexp lacks. The query still compiles, and the test is false.
    row("invalid pattern is false", R"([{"s":"1"}])", R"($[?match(@.s, "\\d")])", "[]");
    // match() on a number is false rather than an error, so the negation selects the element.
    row("pattern on a number is false", R"([{"s":1}])", R"($[?!match(@.s, "1")])", R"([{"s":1}])");
    // 2.5.1.3 child segment
    row("two indexes", kLetters, "$[0, 3]", R"(["a","d"])");
    row("slice and index", kLetters, "$[0:2, 5]", R"(["a","b","f"])");
    row("same index twice", kLetters, "$[0, 0]", R"(["a","a"])");
    // 2.5.2.3 descendant segment
    const QByteArray everything = "[" + kDescendantA
        + R"(,{"j":1,"k":2},5,3,[{"j":4},{"k":6}],{"j":4},{"k":6},4,6,1,2])";
    // The list under "a" is searched before the map under "o", so the nested 4 precedes 1.
    row("descendant name", kDescendantDoc, "$..j", "[4,1]");
    // Applies the index to the outer and the inner list; the maps on the way have no index 0.
    row("descendant index", kDescendantDoc, "$..[0]", R"([5,{"j":4}])");
    // A value's children are listed first, and then each child is entered in turn. Hence both root
    // members come first, then the contents of "a" down to 4 and 6, and last the 1 and 2 of "o".
    row("descendant bracket wildcard", kDescendantDoc, "$..[*]", everything);
    row("descendant wildcard", kDescendantDoc, "$..*", everything);
    row("descendant of a name", kDescendantDoc, "$..o", R"([{"j":1,"k":2}])");
    row("descendant wildcards twice", kDescendantDoc, "$.o..[*, *]", "[1,2,1,2]");
    // The pair of indexes is applied list by list: 5 and 3 from the outer, then both maps from the
    // inner one.
    row("descendant indexes", kDescendantDoc, "$.a..[0, 1]", R"([5,3,{"j":4},{"k":6}])");
    // 2.6 semantics of null
    row("null value", kNullDoc, "$.a", "[null]");
    // Stepping into null finds nothing, but it is not an error.
    row("index of null", kNullDoc, "$.a[0]", "[]");
    row("name of null", kNullDoc, "$.a.d", "[]");
    row("null element", kNullDoc, "$.b[0]", "[null]");
    row("wildcard of null", kNullDoc, "$.b[*]", "[null]");
    // Existence looks at the node, not its value, so a null passes.
    row("null exists", kNullDoc, "$.b[?@]", "[null]");
    row("null equals null", kNullDoc, "$.b[?@==null]", "[null]");
    // The missing "d" is nothing at all, which differs from null.
    row("missing is not null", kNullDoc, "$.c[?@.d==null]", "[]");
    // After a dot, null is an ordinary member name and not a literal.
    row("member named null", kNullDoc, "$.null", "[1]");
    // The string-literal grammar and shorthand names (2.3.1.1, 2.5.1.1)
    const QByteArray escapes = R"({"a\"b":1,"é":2,"😀":3,"a'b":4,"\n":5,"a\\b":6,"_x1":7,"":8})";
    row("escaped double quote", escapes, R"($["a\"b"])", "[1]");
    row("escaped single quote", escapes, R"($['a\'b'])", "[4]");
    row("unescaped other quote", escapes, R"($["a'b"])", "[4]");
    row("unicode escape", escapes, R"($['\u00E9'])", "[2]");
    row("unicode escape lower hex", escapes, R"($['\u00e9'])", "[2]");
    // The two escapes form one character. Either half alone is refused, as the invalid queries
    // show.
    row("surrogate pair escape", escapes, R"($['\uD83D\uDE00'])", "[3]");
    row("non-ASCII shorthand", escapes, "$.😀", "[3]");
    row("newline escape", escapes, R"($['\n'])", "[5]");
    row("backslash escape", escapes, R"($['a\\b'])", "[6]");
    row("shorthand with digit", escapes, "$._x1", "[7]");
    row("empty name", escapes, "$['']", "[8]");
    // Blank space where the grammar allows it
    row("blank in brackets", kLetters, "$[ 0 , 1 ]", R"(["a","b"])");
    // A blank may stand before a segment, but one at the end of the query is refused.
    row("blank before a segment", kLetters, "$ [0]", R"(["a"])");
    row("blank in a slice", kLetters, "$[1 : 3 : 1]", R"(["b","c"])");
    row("blank around operators", kFilterDoc, "$.o[? @ > 1 && @ < 3 ]", "[2]");
    // "kilo" has length 4; the empty map has length 0, and the numbers have no "b" to measure.
    row("blank in a call", kFilterDoc, "$.a[?length( @.b ) == 4]", R"([{"b":"kilo"}])");
    // No member has an "o", so the result is empty. The point is that the blank compiles.
    row("blank between singular segments", kFilterDoc, "$[?@ .o == 1]", "[]");
    // Literals compare by value
    row("integer equals decimal", "[1,2]", "$[?@ == 1.0]", "[1]");
    row("exponent literal", "[100,2]", "$[?@ == 1e2]", "[100]");
    row("minus zero literal", "[0,2]", "$[?@ == -0]", "[0]");
    // Lists and maps are compared through all levels; the second element differs only in its
    // innermost number.
    row("deep equality", R"([[1,{"a":[2]}],[1,{"a":[3]}]])", R"($[?@ == $[0]])", R"([[1,{"a":[2]}]])");
    // The emoji's first UTF-16 unit, 0xD83D, is below 0xFFFF, yet its code point is above it.
    // Comparing unit by unit would select nothing.
    row("text order by code point", R"(["\uffff","😀"])", R"($[?@ > "\uffff"])", R"(["😀"])");
}

void TestJsonPath::rfcExamples()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, query);
    QFETCH(QByteArray, expected);
    QString error;
    const auto compiled = CompiledQuery::compile(query, &error);
    // Stops with the compiler's message before the query is dereferenced, since a refused query
    // gives a null result.
    QVERIFY2(compiled, qPrintable(error));
    // The expected text is parsed and written again, so both sides share member order and number
    // format. The books above, for instance, are not written in key order.
    QCOMPARE(shown(compiled->evaluate(parse(document))),
             QJsonDocument(parse(expected).toArray()).toJson(QJsonDocument::Compact));
}

void TestJsonPath::descendantWildcardVisitsEveryValue()
{
    const auto compiled = CompiledQuery::compile(QStringLiteral("$..*"));
    QVERIFY(compiled);
    // store, its two members, the bicycle's two, four books and their 18 members
    QCOMPARE(compiled->evaluate(parse(kBookstore)).size(), 27);
}

// RFC 9535 section 2.3.5.2.3: the table of comparisons, each as a filter over
// {"obj", "arr"}: true selects both members, false neither.
void TestJsonPath::rfcComparisons_data()
{
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<bool>("holds");
    // Two missing values are equal, so both == and <= hold. Values of different types are unequal
    // and have no order: 13 is not '13', and 1 is neither below nor above a list. Maps have no
    // order either, but $.obj <= $.obj still holds through the equal part of <=.
    const std::pair<const char *, bool> table[] = {{"$.absent1 == $.absent2", true},
                                                   {"$.absent1 <= $.absent2", true},
                                                   {"$.absent == 'g'", false},
                                                   {"$.absent1 != $.absent2", false},
                                                   {"$.absent != 'g'", true},
                                                   {"1 <= 2", true},
                                                   {"1 > 2", false},
                                                   {"13 == '13'", false},
                                                   {"'a' <= 'b'", true},
                                                   {"'a' > 'b'", false},
                                                   {"$.obj == $.arr", false},
                                                   {"$.obj != $.arr", true},
                                                   {"$.obj == $.obj", true},
                                                   {"$.obj != $.obj", false},
                                                   {"$.arr == $.arr", true},
                                                   {"$.arr != $.arr", false},
                                                   {"$.obj == 17", false},
                                                   {"$.obj != 17", true},
                                                   {"$.obj <= $.arr", false},
                                                   {"$.obj < $.arr", false},
                                                   {"$.obj <= $.obj", true},
                                                   {"$.arr <= $.arr", true},
                                                   {"1 <= $.arr", false},
                                                   {"1 >= $.arr", false},
                                                   {"1 > $.arr", false},
                                                   {"1 < $.arr", false},
                                                   {"true <= true", true},
                                                   {"true > true", false}};
    // The comparison also serves as the row name, so a failure shows it directly.
    for (const auto &[comparison, holds] : table)
        QTest::newRow(comparison) << QString::fromUtf8(comparison) << holds;
}

void TestJsonPath::rfcComparisons()
{
    QFETCH(QString, comparison);
    QFETCH(bool, holds);
    // The comparisons use $ or literals and not @, so the answer is the same for both members and
    // the count can only be 2 or 0.
    const auto compiled = CompiledQuery::compile(QStringLiteral("$[?%1]").arg(comparison));
    QVERIFY(compiled);
    QCOMPARE(compiled->evaluate(parse(R"({"obj":{"x":"y"},"arr":[2,3]})")).size(), holds ? 2 : 0);
}

void TestJsonPath::invalidQueries_data()
{
    QTest::addColumn<QString>("query");
    // Many rows are close to valid forms: "$ [0]" compiles but "$ " does not. 9007199254740992 is
    // 2^53, one beyond the largest allowed index. A comparison needs a query that can give at most
    // one node, so wildcards, slices and lists of names are refused there even if the data would
    // yield one. Function calls are checked for argument count and type at compile time.
    // Backslashes are doubled for C++, so the query holds half as many.
    const char *const table[] = {
        "",
        "$ ",
        " $",
        "@",
        "@.a",
        "$.",
        "$..",
        "$...a",
        "$[",
        "$[]",
        "$['a'",
        "$['a',]",
        "$.a b",
        "$x",
        // integers
        "$[01]",
        "$[-0]",
        "$[00]",
        "$[0:01]",
        "$[1:2:-0]",
        "$[9007199254740992]",
        "$[-9007199254740992]",
        "$[1:2:3:4]",
        "$[+1]",
        "$[1.0]",
        // string literals
        "$['\\a']",
        "$[\"\\'\"]",
        "$['\\\"']",
        "$['\\uD800']",
        "$['\\uDC00']",
        "$['\\uD800\\u0041']",
        "$['\\u12']",
        "$['\\U0041']",
        "$['a\tb']",
        "$['a\nb']",
        "$[\"\\\"]",
        // shorthands
        "$.1a",
        "$.-a",
        "$.'a'",
        "$.a.['b']",
        "$..['a'].",
        "$.a[*]b",
        // blank space where the grammar has none
        "$. a",
        "$.. a",
        "$..\t[0]",
        "$[?@.a= =1]",
        "$[?@.a=1]",
        "$[?length (@) == 1]",
        "$[?@.a == 1] ",
        "$[?@.a =\n= 1]",
        // literals
        "$[?true]",
        "$[?1]",
        "$[?'a']",
        "$[?@.a == 01]",
        "$[?@.a == 1.]",
        "$[?@.a == .5]",
        "$[?@.a == +1]",
        "$[?@.a == True]",
        "$[?@.a == 1e]",
        "$[?@.a == nul]",
        // structure of logical expressions
        "$[?]",
        "$[?@.a ==]",
        "$[?(@.a]",
        "$[?@.a)]",
        "$[?@.a || ]",
        "$[?@.a & @.b]",
        "$[?!@.a == 1]",
        "$[?@.a == 1 == 2]",
        "$[?@.a <> 1]",
        // singular queries are required in comparisons
        "$[?@.* == 1]",
        "$[?@..a == 1]",
        "$[?@['a','b'] == 1]",
        "$[?@[0:1] == 1]",
        "$[?@[?@] == 1]",
        "$[?@[ 'a' ] == 1]",
        "$[?1 == $.*]",
        // well-typedness of function calls (2.4.3 and its examples)
        "$[?length(@.*) < 3]",
        "$[?count(1) == 1]",
        "$[?match(@.timezone, 'Europe/.*') == true]",
        "$[?value(@..color)]",
        "$[?length(@)]",
        "$[?count(@)]",
        "$[?count(@.a, @.b) == 1]",
        "$[?length() == 1]",
        "$[?match(@.a) ]",
        "$[?foo(@.a)]",
        "$[?LENGTH(@) == 1]",
        "$[?length(@.a == 1) == 1]",
        "$[?count(length(@)) == 1]",
        "$[?length(match(@, 'a')) == 1]",
        "$[?value(1) == 1]",
        "$[?match(@.a, 'x', 'y')]",
        "$[?length(!@.a) == 1]",
    };
    for (const char *query : table)
        QTest::newRow(query) << QString::fromUtf8(query);
    // Built from a QChar because a lone surrogate has no valid UTF-8 form and could not pass
    // through the table above.
    QTest::newRow("lone surrogate in a name") << QStringLiteral("$['a") + QChar(0xD800) + QStringLiteral("']");
    QTest::newRow("lone surrogate in a shorthand") << QStringLiteral("$.a") + QChar(0xDC00);
    // The 200 parentheses on either side balance and fit the grammar, so it takes a limit on depth
    // to refuse this query.
    QTest::newRow("deep nesting") << QStringLiteral("$[?%1@.a%2]").arg(QString(200, u'('), QString(200, u')'));
}

void TestJsonPath::invalidQueries()
{
    QFETCH(QString, query);
    QString error;
    // A refusal needs both signs: no compiled query and a message that says why.
    QVERIFY2(!CompiledQuery::compile(query, &error), qPrintable(query));
    QVERIFY(!error.isEmpty());
}

// A second look-up of a query text gives the same compiled query.
void TestJsonPath::compiledQueriesAreKept()
{
    const auto first = CompiledQuery::compile(QStringLiteral("$.data[0].id"));
    QVERIFY(first);
    // Compares the pointers, not the contents. The text is a separate string, so the look-up must
    // go by its characters.
    QCOMPARE(CompiledQuery::compile(QStringLiteral("$.data[0].id")), first);
    // One index and plain names can reach one node at most, which evaluateSingular() relies on to
    // return an optional value instead of a list.
    QVERIFY(first->isSingular());
    QCOMPARE(first->evaluateSingular(parse(R"({"data":[{"id":7}]})")), std::optional<QJsonValue>(7));
    // A descendant step may find several nodes, so the query is not singular, whatever the
    // document holds.
    QVERIFY(!CompiledQuery::compile(QStringLiteral("$..id"))->isSingular());
}

// The text must match as a whole. In the -1 rows it plays no part, because the pattern itself is
// refused.
void TestJsonPath::iRegexpTranslation_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 1 match, 0 no match, -1 not a usable I-Regexp

    QTest::newRow("dot") << "a.c"
                         << "abc" << 1;
    QTest::newRow("dot stops at line feed") << "a.c"
                                            << "a\nc" << 0;
    QTest::newRow("dot stops at carriage return") << "a.c"
                                                  << "a\rc" << 0;
    // The emoji is two UTF-16 units but one character for the dot.
    QTest::newRow("dot takes a whole surrogate pair") << "a.c"
                                                      << "a😀c" << 1;
    // I-Regexp has no anchors, so both signs must be escaped when handed to an engine that treats
    // them as special.
    QTest::newRow("caret and dollar are literals") << "^a$"
                                                   << "^a$" << 1;
    QTest::newRow("alternation in a group") << "(ab|c)+"
                                            << "abcab" << 1;
    // Four letters exceed the upper bound of 3; a search would have found three of them.
    QTest::newRow("range quantifier") << "a{2,3}"
                                      << "aaaa" << 0;
    QTest::newRow("open range quantifier") << "a{2,}"
                                           << "aaaa" << 1;
    QTest::newRow("negated class") << "[^a-c]"
                                   << "d" << 1;
    // A dash at either edge of a class stands for itself, while the one between "a" and "c" makes
    // a range.
    QTest::newRow("class with dashes") << "[-a-c-]+"
                                       << "-b-" << 1;
    // Once C++ has read the escapes, the class holds a closing bracket, a backslash and a dash.
    QTest::newRow("class with escapes") << "[\\]\\\\\\-]+"
                                        << "]\\-" << 1;
    QTest::newRow("single char escapes") << "\\(\\)\\*\\+\\.\\?\\[\\]\\^\\{\\|\\}\\t"
                                         << "()*+.?[]^{|}\t" << 1;
    QTest::newRow("category") << "\\p{Lu}+"
                              << "ÀB" << 1;
    QTest::newRow("complement category") << "\\P{L}"
                                         << "1" << 1;
    // U+0378 has no character assigned to it, which is what the category Cn stands for.
    QTest::newRow("unassigned") << "\\p{Cn}" << QString(QChar(0x0378)) << 1;
    // Category C covers unassigned code points as well as controls, and must do so inside a class
    // next to other members too.
    QTest::newRow("other includes unassigned") << "[x\\p{C}]" << QString(QChar(0x0378)) << 1;
    QTest::newRow("other with control") << "[x\\p{C}]" << QString(QChar(0x0001)) << 1;
    QTest::newRow("other excludes letters") << "[x\\p{C}]"
                                            << "a" << 0;
    QTest::newRow("empty pattern") << ""
                                   << "" << 1;
    // The branch after the bar is empty and matches the empty text.
    QTest::newRow("empty branch") << "a|"
                                  << "" << 1;
    // Common engines accept this and the next few forms, so the pattern has to be checked against
    // the I-Regexp grammar before it is passed on.
    QTest::newRow("no backslash d") << "\\d"
                                    << "1" << -1;
    QTest::newRow("no non-capturing group") << "(?:a)"
                                            << "a" << -1;
    QTest::newRow("no lazy quantifier") << "a*?"
                                        << "a" << -1;
    QTest::newRow("no double quantifier") << "a**"
                                          << "a" << -1;
    QTest::newRow("no back reference") << "(a)\\1"
                                       << "aa" << -1;
    QTest::newRow("no unknown category") << "\\p{Xx}"
                                         << "a" << -1;
    QTest::newRow("no empty class") << "[]"
                                    << "a" << -1;
    QTest::newRow("no reversed range") << "[c-a]"
                                       << "b" << -1;
    // After the range a-b, a further dash is neither at the edge nor the start of a valid range.
    QTest::newRow("no dash inside a class") << "[a-b-c]"
                                            << "b" << -1;
    QTest::newRow("no open group") << "(a"
                                   << "a" << -1;
    QTest::newRow("no stray bracket") << "a]"
                                      << "a]" << -1;
    QTest::newRow("no quantifier without digits") << "a{,2}"
                                                  << "a" << -1;
    // The grammar allows this count, but RE2 repeats at most 1000 times, so the pattern cannot be
    // used.
    QTest::newRow("RE2's repetition limit") << "a{1001}"
                                            << "a" << -1;
}

void TestJsonPath::iRegexpTranslation()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, expected);
    const auto regex = IRegexp::compile(pattern);
    // Returns early, as there is no compiled pattern to run on the text.
    if (expected < 0) {
        QVERIFY(!regex);
        return;
    }
    QVERIFY(regex);
    QCOMPARE(regex->matchesWhole(text), expected == 1);
}

// Patterns that make a backtracking engine take exponential time or give up; RE2
// answers in time linear in the text, and correctly.
void TestJsonPath::hostilePatternAnswersCorrectly()
{
    const QString longText = QString(100000, u'a');
    // The first item ends in "!" and the second is nothing but "a", so each query below has a
    // definite answer.
    QJsonArray items{QJsonObject{{"s", longText + u'!'}}, QJsonObject{{"s", longText}}};
    const auto whole = CompiledQuery::compile(QStringLiteral("$[?match(@.s, '(a|aa)*')]"));
    const auto nested = CompiledQuery::compile(QStringLiteral("$[?match(@.s, '(a*)*b')]"));
    const auto found = CompiledQuery::compile(QStringLiteral("$[?search(@.s, '(a|aa)*!')]"));
    QVERIFY(whole && nested && found);
    // The "!" keeps the first item from matching as a whole.
    QCOMPARE(whole->evaluate(items), QList<QJsonValue>{items.at(1)});
    // Neither text holds a "b", so the engine has to rule out all the ways to split the letters.
    QVERIFY(nested->evaluate(items).isEmpty());
    QCOMPARE(found->evaluate(items), QList<QJsonValue>{items.at(0)});
}

// The result rules that getJsonField puts on top of the node list, for the forms the
// callers use and for queries that select several nodes.
void TestJsonPath::getJsonFieldResultRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asList");
    QTest::addColumn<QByteArray>("expected"); // empty: absent

    QTest::newRow("name") << "$.name" << false << QByteArray(R"("n")");
    QTest::newRow("list") << "$.data" << false << QByteArray(R"([{"id":7,"tag":null}])");
    // A value that is already a list is not wrapped again.
    QTest::newRow("list as list") << "$.data" << true << QByteArray(R"([{"id":7,"tag":null}])");
    QTest::newRow("catalogue form") << "$.data[0].id" << false << QByteArray("7");
    QTest::newRow("catalogue form as list") << "$.data[0].id" << true << QByteArray("[7]");
    QTest::newRow("missing member") << "$.data[0].name" << false << QByteArray();
    QTest::newRow("single null") << "$.data[0].tag" << false << QByteArray();
    // The filter runs over the members of the one map in "data" and selects its null "tag". A
    // single null stays absent even when a list is asked for.
    QTest::newRow("single null of a filter") << "$.data[*][?@ == null]" << true << QByteArray();
    QTest::newRow("one descendant match") << "$..id" << false << QByteArray("7");
    QTest::newRow("one descendant match as list") << "$..id" << true << QByteArray("[7]");
    QTest::newRow("map as list") << "$.data[0]" << true << QByteArray(R"([{"id":7,"tag":null}])");
    QTest::newRow("slice") << "$.items[0:2]" << false << QByteArray("[1,2]");
    // The nodes keep the order of the selectors, index 2 before 0, and are not wrapped twice.
    QTest::newRow("several matches ignore the flag") << "$.items[2,0]" << true << QByteArray("[3,1]");
    // Among several nodes a null is kept, so positions in the list stay true.
    QTest::newRow("several with a null") << "$.mixed[*]" << false << QByteArray("[null,1]");
    QTest::newRow("filter") << "$.items[?@ > 1]" << false << QByteArray("[2,3]");
    // No match gives an absent value and not an empty list.
    QTest::newRow("empty slice") << "$.items[5:]" << false << QByteArray();
}

void TestJsonPath::getJsonFieldResultRules()
{
    QFETCH(QString, path);
    QFETCH(bool, asList);
    QFETCH(QByteArray, expected);
    const QJsonValue json = parse(R"({"name":"n","data":[{"id":7,"tag":null}],"items":[1,2,3],"mixed":[null,1]})");
    const std::optional<QJsonValue> result = getJsonField(json, path, asList);
    // An absent result has to be checked apart, because parse() would turn the empty text into an
    // undefined value.
    if (expected.isEmpty())
        QVERIFY(!result.has_value());
    else
        QCOMPARE(result, std::optional<QJsonValue>(parse(expected)));
}

void TestJsonPath::getJsonFieldWarnsOnceForAnInvalidQuery()
{
    // Must exist before the call, so that the warning is captured.
    LogCapture log;
    // The leading zero makes the path invalid. The caller gets an absent value, as for a missing
    // field, and the log line naming the path tells the two apart.
    QVERIFY(!getJsonField(parse(R"({"a":[1]})"), QStringLiteral("$.a[01]")).has_value());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().constFirst().contains(QLatin1String("$.a[01]")));
}

QTEST_GUILESS_MAIN(TestJsonPath)
#include "tst_json_path.moc"
