#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The compiled form of a JSONPath query (RFC 9535). The parser builds it once and checks
// every function call's types, so evaluation never meets an ill-typed expression.
namespace JsonPath {

struct LogicalExpr;
class IRegexp;

struct Selector
{
    enum class Kind { Name, Wildcard, Index, Slice, Filter };
    Kind kind = Kind::Wildcard;
    QString name; // Name
    // The name again in Latin-1 when it fits: QJsonObject finds such a key faster.
    QByteArray latin1Name;
    qint64 index = 0;                          // Index
    std::optional<qint64> start, end;          // Slice
    qint64 step = 1;                           // Slice
    std::shared_ptr<const LogicalExpr> filter; // Filter
};

struct Segment
{
    bool descendant = false;
    // A bracket with blank space inside it cannot be part of a singular query (RFC 9535
    // section 2.3.5.1 allows none there), so the parser remembers whether it saw any.
    bool blankInBrackets = false;
    std::vector<Selector> selectors;
};

struct Query
{
    bool relative = false; // "@" instead of "$"
    std::vector<Segment> segments;

    // A query that can select at most one node: only child segments, each with one name
    // or index selector (RFC 9535 section 2.3.5.1).
    bool isSingular() const;
};

enum class FunctionId { Length, Count, Match, Search, Value };

// The declared types of the RFC's type system (section 2.4.1).
enum class ExprType { Value, Logical, Nodes };

struct FunctionCall;

// A literal, a query or a function call: what a comparison or a function argument takes.
struct Operand
{
    enum class Kind { Literal, Query, Function };
    Kind kind = Kind::Literal;
    QJsonValue literal;
    std::unique_ptr<Query> query;
    std::unique_ptr<FunctionCall> call;
};

struct FunctionCall
{
    FunctionId id = FunctionId::Length;
    std::vector<Operand> arguments;
    // match() and search() with a literal pattern translate and compile it once; a
    // literal that is no valid I-Regexp leaves fixedPattern empty.
    bool hasFixedPattern = false;
    std::shared_ptr<const IRegexp> fixedPattern;
};

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct LogicalExpr
{
    enum class Kind { Or, And, Not, Compare, Exists, FunctionTest };
    Kind kind = Kind::Exists;
    std::vector<std::unique_ptr<LogicalExpr>> operands; // Or, And, Not
    CompareOp op = CompareOp::Equal;                    // Compare
    Operand left, right;                                // Compare
    std::unique_ptr<Query> query;                       // Exists
    std::unique_ptr<FunctionCall> call;                 // FunctionTest
};

} // namespace JsonPath
