/*
 * Turns query text into the tree of query_ast.h by recursive descent, in one pass and without a
 * separate token list. parseWhole() reads the segments, a bracket reads its selectors, and a
 * filter selector descends through parseOr(), parseAnd() and parseBasic() to operands, which may
 * contain queries and thus brackets again. Type rules are checked as soon as an operand is
 * complete, so an error is reported near the text that caused it. The scanner's position is the
 * state all these methods share, and most of them expect it to stand exactly at the start of what
 * they read.
 */
#include "query_parser.h"

#include "iregexp.h"
#include "query_functions.h"
#include "query_scanner.h"

namespace JsonPath {

namespace {

// Deeper nesting of parentheses, negations, filters or calls than any real query needs
// would only risk the stack.
constexpr int kMaxNesting = 64;

// An instance parses one text. Several methods look past blank space for a continuation and rewind
// when there is none, which leaves it to the caller whether a blank is allowed at that place.
class Parser
{
public:
    explicit Parser(const QString &text) : m_in(text) { }

    // The outermost query must start with "$" at the very first character; "@" has a meaning only
    // inside a filter.
    std::unique_ptr<Query> parseWhole()
    {
        if (m_in.peek() != u'$')
            m_in.fail("\"$\"");
        auto query = parseQueryAt();
        // parseQueryAt() stops quietly at whatever is not a segment, so leftovers such as the
        // blank in "$.a " are caught only here.
        if (!m_in.atEnd())
            m_in.fail("the end of the query");
        return query;
    }

private:
    // Counts one level for as long as it is in scope. parseBasic(), queryOperand() and
    // functionOperand() each hold one, and every recursive path through the grammar passes at
    // least one of them.
    class NestingGuard
    {
    public:
        explicit NestingGuard(Parser &parser) : m_parser(parser)
        {
            // A filter around a query costs two levels, one in parseBasic() and one in
            // queryOperand(), so 32 filters nested this way reach the limit of 64 and one more
            // fails.
            if (++m_parser.m_nesting > kMaxNesting)
                m_parser.m_in.fail("less nesting");
        }
        ~NestingGuard() { --m_parser.m_nesting; }

    private:
        Parser &m_parser;
    };

    bool atQueryStart() const { return m_in.peek() == u'$' || m_in.peek() == u'@'; }

    // "$" or "@" and its segments; blank space before a segment belongs to it.
    std::unique_ptr<Query> parseQueryAt()
    {
        auto query = std::make_unique<Query>();
        query->relative = m_in.peek() == u'@';
        // Steps over the "$" or "@", which the caller has already seen with peek().
        m_in.rewind(m_in.position() + 1);
        while (true) {
            const qsizetype before = m_in.position();
            m_in.skipBlank();
            // ".." must be tried before ".", which would otherwise match its first dot and turn a
            // descendant segment into a child segment.
            if (m_in.accept("..")) {
                query->segments.push_back(parseAfterDots(true));
            } else if (m_in.accept(".")) {
                query->segments.push_back(parseAfterDots(false));
            } else if (m_in.peek() == u'[') {
                query->segments.push_back(parseBracketed(false));
            } else {
                // Gives back the blank that no segment followed, so that "$.a " fails at the top
                // level while "@.a == 1" goes on to its operator.
                m_in.rewind(before);
                return query;
            }
        }
    }

    // Reads what follows "." or "..": a wildcard or a bare name and, after ".." only, a bracket.
    Segment parseAfterDots(bool descendant)
    {
        if (descendant && m_in.peek() == u'[')
            return parseBracketed(true);
        Segment segment;
        segment.descendant = descendant;
        Selector selector;
        if (m_in.accept("*")) {
            selector.kind = Selector::Kind::Wildcard;
        } else {
            selector.kind = Selector::Kind::Name;
            selector.name = m_in.readName();
            keepLatin1(selector);
        }
        segment.selectors.push_back(std::move(selector));
        return segment;
    }

    // Requires at least one selector, so "[]" fails in parseSelector(), and so does a trailing
    // comma.
    Segment parseBracketed(bool descendant)
    {
        Segment segment;
        segment.descendant = descendant;
        m_in.expect("[");
        segment.blankInBrackets = m_in.skipBlank();
        segment.selectors.push_back(parseSelector());
        while (true) {
            // The blank before "," or "]" counts as well as the one after "[". The blank after a
            // comma need not be recorded, because a second selector already makes the query not
            // singular.
            segment.blankInBrackets |= m_in.skipBlank();
            if (!m_in.accept(","))
                break;
            m_in.skipBlank();
            segment.selectors.push_back(parseSelector());
        }
        m_in.expect("]");
        return segment;
    }

    // The first character decides the kind. A leading ":" is a slice without a start, as in
    // "[:2]".
    Selector parseSelector()
    {
        Selector selector;
        if (m_in.atStringStart()) {
            selector.kind = Selector::Kind::Name;
            selector.name = m_in.readString();
            keepLatin1(selector);
        } else if (m_in.accept("*")) {
            selector.kind = Selector::Kind::Wildcard;
        } else if (m_in.accept("?")) {
            selector.kind = Selector::Kind::Filter;
            m_in.skipBlank();
            // The unique_ptr becomes a shared_ptr to const here, which keeps Selector copyable.
            selector.filter = parseOr();
        } else if (m_in.atIntStart() || m_in.peek() == u':') {
            parseIndexOrSlice(selector);
        } else {
            m_in.fail("a selector");
        }
        return selector;
    }

    // Leaves latin1Name null when the name does not fit, which tells the evaluator to use the full
    // name. Converting it regardless would replace characters and look up a different key.
    static void keepLatin1(Selector &selector)
    {
        for (const QChar c : std::as_const(selector.name)) {
            if (c.unicode() > 0xFF)
                return;
        }
        selector.latin1Name = selector.name.toLatin1();
    }

    // An integer alone is an index, and a colon after it makes a slice. "[1:5:2]" gives start 1,
    // end 5 and step 2; parts left out keep an empty bound or the step of 1.
    void parseIndexOrSlice(Selector &selector)
    {
        std::optional<qint64> first;
        if (m_in.atIntStart())
            first = m_in.readInt();
        const qsizetype afterFirst = m_in.position();
        m_in.skipBlank();
        if (!m_in.accept(":")) {
            // Returns to just after the integer, so that parseBracketed() sees the blank in "[1 ]"
            // and marks the segment as not singular.
            m_in.rewind(afterFirst);
            selector.kind = Selector::Kind::Index;
            // `first` is set here: without an integer the selector began with ":", and accept()
            // above would have taken it.
            selector.index = *first;
            return;
        }
        selector.kind = Selector::Kind::Slice;
        selector.start = first;
        m_in.skipBlank();
        if (m_in.atIntStart()) {
            selector.end = m_in.readInt();
            m_in.skipBlank();
        }
        if (m_in.accept(":")) {
            const qsizetype afterColon = m_in.position();
            m_in.skipBlank();
            // A second colon may stand without a step, as in "[1:5:]".
            if (m_in.atIntStart())
                selector.step = m_in.readInt();
            else
                m_in.rewind(afterColon);
        }
    }

    // logical-or-expr and logical-and-expr: blank space around "||" and "&&" only.
    std::unique_ptr<LogicalExpr> parseOr() { return parseChain("||", LogicalExpr::Kind::Or); }
    // Since parseOr() takes whole "&&" chains as its operands, "&&" binds tighter: "a || b && c"
    // becomes Or(a, And(b, c)).
    std::unique_ptr<LogicalExpr> parseAnd() { return parseChain("&&", LogicalExpr::Kind::And); }

    // Reads operands separated by `op` into one flat node, so "a && b && c" is a single And with
    // three operands.
    std::unique_ptr<LogicalExpr> parseChain(const char *op, LogicalExpr::Kind kind)
    {
        auto parseOperand = [&] { return kind == LogicalExpr::Kind::Or ? parseAnd() : parseBasic(); };
        auto first = parseOperand();
        std::unique_ptr<LogicalExpr> chain;
        while (true) {
            const qsizetype before = m_in.position();
            m_in.skipBlank();
            if (!m_in.accept(op)) {
                // The blank belongs to whatever comes next, perhaps an outer "||" or the closing
                // bracket.
                m_in.rewind(before);
                break;
            }
            m_in.skipBlank();
            // The node is made only once a second operand is due. A lone operand is returned as it
            // is, so an Or or And node has at least two.
            if (!chain) {
                chain = std::make_unique<LogicalExpr>();
                chain->kind = kind;
                chain->operands.push_back(std::move(first));
            }
            chain->operands.push_back(parseOperand());
        }
        return chain ? std::move(chain) : std::move(first);
    }

    // Reads a negation, a parenthesis, a test or a comparison. Whether a query or function is a
    // test or the left side of a comparison shows only after it has been read, by the operator
    // that does or does not follow.
    std::unique_ptr<LogicalExpr> parseBasic()
    {
        NestingGuard guard(*this);
        if (m_in.accept("!")) {
            m_in.skipBlank();
            auto negated = std::make_unique<LogicalExpr>();
            negated->kind = LogicalExpr::Kind::Not;
            // "!" applies to a parenthesis or a test, not to a comparison: "!@.a == 1" stops at
            // "==" and fails, while "!(@.a == 1)" is accepted.
            negated->operands.push_back(m_in.peek() == u'(' ? parseParenthesised() : parseTest());
            return negated;
        }
        if (m_in.peek() == u'(')
            return parseParenthesised();
        if (atQueryStart() || m_in.atFunctionName()) {
            Operand left = atQueryStart() ? queryOperand() : functionOperand();
            const qsizetype before = m_in.position();
            m_in.skipBlank();
            if (const auto op = acceptCompareOp())
                return finishComparison(std::move(left), *op);
            // Without an operator the operand stands as a test, and the blank goes back to the
            // caller.
            m_in.rewind(before);
            return testOf(std::move(left));
        }
        // A literal is not a test on its own, so an operator has to follow.
        Operand left = literalOperand();
        m_in.skipBlank();
        const auto op = acceptCompareOp();
        if (!op)
            m_in.fail("a comparison operator after a literal");
        return finishComparison(std::move(left), *op);
    }

    // Adds no node of its own: the grouping lives on in the shape of the tree.
    std::unique_ptr<LogicalExpr> parseParenthesised()
    {
        m_in.expect("(");
        m_in.skipBlank();
        auto inner = parseOr();
        m_in.skipBlank();
        m_in.expect(")");
        return inner;
    }

    std::unique_ptr<LogicalExpr> parseTest()
    {
        if (atQueryStart())
            return testOf(queryOperand());
        if (m_in.atFunctionName())
            return testOf(functionOperand());
        m_in.fail("a query or a function call");
    }

    // A query tests for existence; a function stands as a test only with a LogicalType or
    // NodesType result (section 2.4.3).
    std::unique_ptr<LogicalExpr> testOf(Operand operand)
    {
        auto test = std::make_unique<LogicalExpr>();
        if (operand.kind == Operand::Kind::Query) {
            test->kind = LogicalExpr::Kind::Exists;
            test->query = std::move(operand.query);
            return test;
        }
        // Refuses "?length(@.a)", whose result is a value; it has to be compared with something,
        // as in "?length(@.a) > 2".
        if (signatureOf(operand.call->id).result == ExprType::Value)
            m_in.fail("a function with a logical result in a test");
        test->kind = LogicalExpr::Kind::FunctionTest;
        test->call = std::move(operand.call);
        return test;
    }

    std::unique_ptr<LogicalExpr> finishComparison(Operand left, CompareOp op)
    {
        // The left side is checked before the right one is read, so a wrong left operand is the
        // error that gets reported.
        checkComparable(left);
        m_in.skipBlank();
        Operand right = anyOperand();
        checkComparable(right);
        auto comparison = std::make_unique<LogicalExpr>();
        comparison->kind = LogicalExpr::Kind::Compare;
        comparison->op = op;
        comparison->left = std::move(left);
        comparison->right = std::move(right);
        return comparison;
    }

    // Both sides must give at most one value. "@.a == 1" passes, but "@.* == 1" and "match(@.a,
    // 'x') == true" do not. Literals need no check.
    void checkComparable(const Operand &operand)
    {
        if (operand.kind == Operand::Kind::Query && !operand.query->isSingular())
            m_in.fail("a singular query in a comparison");
        if (operand.kind == Operand::Kind::Function && signatureOf(operand.call->id).result != ExprType::Value)
            m_in.fail("a function with a value result in a comparison");
    }

    std::optional<CompareOp> acceptCompareOp()
    {
        // The two-character operators come first; otherwise "<" would match the start of "<=" and
        // leave "=" behind.
        static const std::pair<const char *, CompareOp> kOps[] = {
            {"==", CompareOp::Equal},        {"!=", CompareOp::NotEqual}, {"<=", CompareOp::LessEqual},
            {">=", CompareOp::GreaterEqual}, {"<", CompareOp::Less},      {">", CompareOp::Greater}};
        for (const auto &[token, op] : kOps) {
            if (m_in.accept(token))
                return op;
        }
        return std::nullopt;
    }

    Operand anyOperand()
    {
        if (atQueryStart())
            return queryOperand();
        if (m_in.atFunctionName())
            return functionOperand();
        return literalOperand();
    }

    // The guard counts queries too, because their brackets can hold filters with further queries.
    Operand queryOperand()
    {
        NestingGuard guard(*this);
        Operand operand;
        operand.kind = Operand::Kind::Query;
        operand.query = parseQueryAt();
        return operand;
    }

    Operand literalOperand()
    {
        Operand operand;
        operand.kind = Operand::Kind::Literal;
        if (m_in.atStringStart())
            operand.literal = m_in.readString();
        else if (m_in.atNumberStart())
            operand.literal = m_in.readNumber();
        else if (m_in.accept("true"))
            operand.literal = true;
        else if (m_in.accept("false"))
            operand.literal = false;
        else if (m_in.accept("null"))
            operand.literal = QJsonValue(QJsonValue::Null);
        else
            m_in.fail("a literal, a query or a function call");
        return operand;
    }

    // Reads the name, the parentheses and the arguments, checking each argument against the
    // parameter at its position. The call that comes out has exactly the declared number of
    // arguments, which the evaluator's at(0) and at(1) depend on.
    Operand functionOperand()
    {
        NestingGuard guard(*this);
        const FunctionSignature *signature = findFunction(m_in.readFunctionName());
        if (!signature)
            m_in.fail("one of the functions length, count, match, search, value");
        auto call = std::make_unique<FunctionCall>();
        call->id = signature->id;
        m_in.expect("(");
        m_in.skipBlank();
        if (!m_in.accept(")")) {
            while (true) {
                // Checked before the argument is read, because the parameter list is indexed with
                // the argument count just below.
                if (call->arguments.size() >= signature->parameters.size())
                    m_in.fail("fewer arguments");
                call->arguments.push_back(argument(signature->parameters[call->arguments.size()]));
                m_in.skipBlank();
                if (m_in.accept(")"))
                    break;
                m_in.expect(",");
                m_in.skipBlank();
            }
        }
        // Catches too few arguments, including an empty list as in "length()".
        if (call->arguments.size() != signature->parameters.size())
            m_in.fail("more arguments");
        fixPattern(*call);
        Operand operand;
        operand.kind = Operand::Kind::Function;
        operand.call = std::move(call);
        return operand;
    }

    // None of the five functions takes a LogicalType argument, so an argument is a literal,
    // a query or a call, and its type must fit the parameter (section 2.4.3).
    Operand argument(ExprType parameter)
    {
        Operand operand = anyOperand();
        bool fits = false;
        switch (operand.kind) {
        case Operand::Kind::Literal:
            fits = parameter == ExprType::Value;
            break;
        case Operand::Kind::Query:
            // A Value parameter takes a query only if it is singular: "length(@.*)" is refused,
            // while "count(@.*)" is accepted because count() wants nodes.
            fits = parameter == ExprType::Nodes || parameter == ExprType::Logical || operand.query->isSingular();
            break;
        case Operand::Kind::Function: {
            const ExprType result = signatureOf(operand.call->id).result;
            // The inner result type has to match, so "length(value(@..a))" is accepted and
            // "length(match(@.a, 'x'))" is not.
            fits = result == parameter || (parameter == ExprType::Logical && result == ExprType::Nodes);
            break;
        }
        }
        if (!fits)
            m_in.fail("an argument of the parameter's type");
        return operand;
    }

    // Runs after the argument count has been checked, so the pattern at index 1 exists. A pattern
    // taken from a query or a function is left for regexTest() to compile during evaluation.
    static void fixPattern(FunctionCall &call)
    {
        if (call.id != FunctionId::Match && call.id != FunctionId::Search)
            return;
        const Operand &pattern = call.arguments.at(1);
        if (pattern.kind != Operand::Kind::Literal)
            return;
        // Set even when the literal is not a string or does not compile. The query stays valid,
        // and the test is then false for every node.
        call.hasFixedPattern = true;
        if (pattern.literal.isString())
            call.fixedPattern = IRegexp::compile(pattern.literal.toString());
    }

    QueryScanner m_in;
    // Levels currently open, raised and lowered only by NestingGuard.
    int m_nesting = 0;
};

} // namespace

// Text that does not parse leaves as a QueryError, which CompiledQuery::compile() turns into its
// error text.
std::unique_ptr<Query> parseQuery(const QString &text)
{
    return Parser(text).parseWhole();
}

} // namespace JsonPath
