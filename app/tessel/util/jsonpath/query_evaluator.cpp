/*
 * Carries a node list through a query one segment at a time: select() starts from the root or the
 * current node, and what one segment picks is the input of the next. Filters re-enter the same
 * code, since test() may run further queries or functions with the tested child as the current
 * node. Singular queries can take the shorter path through selectSingular(), which holds a single
 * value instead of a list. Both paths rely on what the parser has checked, such as singular
 * operands and argument counts, and do not check it again.
 */
#include "query_evaluator.h"

#include "value_comparison.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace JsonPath {

namespace {

// A scalar has no children, so wildcards, filters and descendant steps end there without a special
// case.
template<class Visit>
void forEachChild(const QJsonValue &node, Visit visit)
{
    if (node.isObject()) {
        // The local object keeps the iterators valid for the whole loop.
        const QJsonObject object = node.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            visit(it.value());
    } else if (node.isArray()) {
        const QJsonArray array = node.toArray();
        for (const QJsonValue &item : array)
            visit(item);
    }
}

// A negative index counts from the end: with length 3, -1 gives 2, while -4 gives -1 and is
// rejected just as 3 is. A returned index can therefore go straight to array.at().
std::optional<qsizetype> normalizedIndex(qint64 index, qsizetype length)
{
    const qint64 resolved = index < 0 ? length + index : index;
    if (resolved < 0 || resolved >= length)
        return std::nullopt;
    return qsizetype(resolved);
}

// One name or index step; undefined when the node has no such child. (JSON has no
// undefined value, so it cannot be mistaken for a member's value.)
QJsonValue childOf(const QJsonValue &node, const Selector &selector)
{
    if (selector.kind == Selector::Kind::Name) {
        if (!node.isObject())
            return QJsonValue(QJsonValue::Undefined);
        const QJsonObject object = node.toObject();
        // A null latin1Name means no Latin-1 form was kept, so the look-up falls back to the full
        // name. A missing key comes back as undefined either way.
        return selector.latin1Name.isNull() ? object.value(selector.name)
                                            : object.value(QLatin1StringView(selector.latin1Name));
    }
    if (!node.isArray())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonArray array = node.toArray();
    const auto index = normalizedIndex(selector.index, array.size());
    return index ? array.at(*index) : QJsonValue(QJsonValue::Undefined);
}

} // namespace

// The query must be singular: front() needs a selector in each segment, and childOf() treats
// whatever is not a name as an index. query.relative is not read here; the caller picks the
// matching start.
MaybeValue selectSingular(const Query &query, const QJsonValue &start)
{
    QJsonValue node = start;
    for (const Segment &segment : query.segments) {
        node = childOf(node, segment.selectors.front());
        // Only a missing child ends the walk. A JSON null is a value, so "$.a" on {"a":null}
        // returns null rather than nullopt.
        if (node.isUndefined())
            return std::nullopt;
    }
    return node;
}

// Results of absolute queries are keyed by the address of the Query, so the query must stay in
// place while this evaluator is in use. Two separate "$.a" in one filter are two keys and are each
// evaluated once.
NodeList QueryEvaluator::select(const Query &query, const QJsonValue &current)
{
    if (!query.relative) {
        const auto known = m_absoluteResults.constFind(&query);
        if (known != m_absoluteResults.constEnd())
            return known.value();
    }
    NodeList nodes{query.relative ? current : m_root};
    for (const Segment &segment : query.segments) {
        NodeList next;
        for (const QJsonValue &node : std::as_const(nodes))
            applySegment(segment, node, next);
        nodes = std::move(next);
        if (nodes.isEmpty())
            break;
    }
    // An empty result is stored too, which spares a second search for an absent path. A relative
    // result depends on `current` and must not be stored.
    if (!query.relative)
        m_absoluteResults.insert(&query, nodes);
    return nodes;
}

// Has the same precondition as selectSingular(), and stores nothing in m_absoluteResults.
MaybeValue QueryEvaluator::selectOne(const Query &query, const QJsonValue &current) const
{
    return selectSingular(query, query.relative ? current : m_root);
}

// Recurses as deep as the document is nested when the segment is a descendant one. "$..a" on
// {"a":{"a":1}} appends {"a":1} first and then 1.
void QueryEvaluator::applySegment(const Segment &segment, const QJsonValue &node, NodeList &out)
{
    applySelectors(segment, node, out);
    // A descendant segment visits each node before its descendants, lists in order.
    if (segment.descendant)
        forEachChild(node, [&](const QJsonValue &child) { applySegment(segment, child, out); });
}

// Selectors run in turn on the same node and duplicates stay: "[0,0]" on [7] appends 7 twice.
void QueryEvaluator::applySelectors(const Segment &segment, const QJsonValue &node, NodeList &out)
{
    for (const Selector &selector : segment.selectors)
        applySelector(selector, node, out);
}

void QueryEvaluator::applySelector(const Selector &selector, const QJsonValue &node, NodeList &out)
{
    switch (selector.kind) {
    case Selector::Kind::Name:
    case Selector::Kind::Index:
        if (QJsonValue child = childOf(node, selector); !child.isUndefined())
            out.append(std::move(child));
        break;
    case Selector::Kind::Wildcard:
        forEachChild(node, [&](const QJsonValue &child) { out.append(child); });
        break;
    case Selector::Kind::Slice:
        applySlice(selector, node, out);
        break;
    case Selector::Kind::Filter:
        forEachChild(node, [&](const QJsonValue &child) {
            // The child, not the node that holds it, is what "@" means inside the filter.
            if (test(*selector.filter, child))
                out.append(child);
        });
        break;
    }
}

// RFC 9535 section 2.3.4.2.2: bounds normalised and clamped per the sign of the step.
void QueryEvaluator::applySlice(const Selector &selector, const QJsonValue &node, NodeList &out) const
{
    // A step of 0 selects nothing; without this test the loop below would never advance.
    if (!node.isArray() || selector.step == 0)
        return;
    const QJsonArray array = node.toArray();
    const qint64 length = array.size();
    const qint64 step = selector.step;
    auto normalize = [length](qint64 i) { return i >= 0 ? i : length + i; };
    if (step > 0) {
        // With length 5, "[-3:10:2]" gives lower 2 and upper 5, and so picks the indexes 2 and 4.
        const qint64 lower = std::clamp(normalize(selector.start.value_or(0)), qint64(0), length);
        const qint64 upper = std::clamp(normalize(selector.end.value_or(length)), qint64(0), length);
        for (qint64 i = lower; i < upper; i += step)
            out.append(array.at(qsizetype(i)));
    } else {
        // Going down, the bounds run from -1 so that index 0 can still be reached. The default end
        // is -length - 1 because a plain -1 would be normalised to the last element. With length
        // 5, "[::-2]" gives upper 4 and lower -1, and picks 4, 2 and 0.
        const qint64 upper = std::clamp(normalize(selector.start.value_or(length - 1)), qint64(-1), length - 1);
        const qint64 lower = std::clamp(normalize(selector.end.value_or(-length - 1)), qint64(-1), length - 1);
        for (qint64 i = upper; lower < i; i += step)
            out.append(array.at(qsizetype(i)));
    }
}

bool QueryEvaluator::test(const LogicalExpr &expr, const QJsonValue &current)
{
    switch (expr.kind) {
    case LogicalExpr::Kind::Or:
        return std::any_of(expr.operands.begin(), expr.operands.end(),
                           [&](const auto &operand) { return test(*operand, current); });
    case LogicalExpr::Kind::And:
        return std::all_of(expr.operands.begin(), expr.operands.end(),
                           [&](const auto &operand) { return test(*operand, current); });
    case LogicalExpr::Kind::Not:
        return !test(*expr.operands.front(), current);
    case LogicalExpr::Kind::Compare:
        return compareValues(expr.op, valueOf(expr.left, current), valueOf(expr.right, current));
    case LogicalExpr::Kind::Exists:
        // Existence counts nodes, not values: a member holding null or false passes.
        return !select(*expr.query, current).isEmpty();
    case LogicalExpr::Kind::FunctionTest:
        return callTest(*expr.call, current);
    }
    return false;
}

// nullopt stands for Nothing and is passed on to the comparison or function, which decides what it
// means. A query operand must be singular here, as the parser ensures.
MaybeValue QueryEvaluator::valueOf(const Operand &operand, const QJsonValue &current)
{
    switch (operand.kind) {
    case Operand::Kind::Literal:
        return operand.literal;
    case Operand::Kind::Query:
        return selectOne(*operand.query, current);
    case Operand::Kind::Function:
        return callValue(*operand.call, current);
    }
    return std::nullopt;
}

NodeList QueryEvaluator::nodesOf(const Operand &operand, const QJsonValue &current)
{
    return select(*operand.query, current); // the parser admits only queries here
}

MaybeValue QueryEvaluator::callValue(const FunctionCall &call, const QJsonValue &current)
{
    switch (call.id) {
    case FunctionId::Length:
        return lengthOf(valueOf(call.arguments.at(0), current));
    case FunctionId::Count:
        return countOf(nodesOf(call.arguments.at(0), current));
    case FunctionId::Value:
        // The qualification is needed because the member valueOf() hides the free function.
        return JsonPath::valueOf(nodesOf(call.arguments.at(0), current));
    // The parser rejects these two wherever a value is wanted, so they are listed only to complete
    // the switch.
    case FunctionId::Match:
    case FunctionId::Search:
        break;
    }
    return std::nullopt;
}

// Only match() and search() have a logical result, so only they get here, and the parser has made
// sure that both arguments exist.
bool QueryEvaluator::callTest(const FunctionCall &call, const QJsonValue &current)
{
    return regexTest(call, valueOf(call.arguments.at(0), current), valueOf(call.arguments.at(1), current));
}

} // namespace JsonPath
