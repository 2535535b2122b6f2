#pragma once

#include "query_ast.h"
#include "query_functions.h"

#include <QHash>
#include <QJsonValue>

namespace JsonPath {

// Walks a singular query from `start` (the root or the current node) without building a
// node list; nullopt when it selects nothing.
MaybeValue selectSingular(const Query &query, const QJsonValue &start);

// Runs a parsed query against one document (RFC 9535 sections 2.3 to 2.5). Nodes come
// in the RFC's order; members of a map in the order QJsonObject keeps them. An absolute
// query inside a filter does not depend on the current node, so its result is kept for
// the rest of the evaluation: a filter over n nodes costs n tests, not n document walks.
class QueryEvaluator
{
public:
    explicit QueryEvaluator(const QJsonValue &root) : m_root(root) { }

    NodeList select(const Query &query, const QJsonValue &current);
    // For a singular query: the one node, or nullopt when there is none.
    MaybeValue selectOne(const Query &query, const QJsonValue &current) const;

private:
    void applySegment(const Segment &segment, const QJsonValue &node, NodeList &out);
    void applySelectors(const Segment &segment, const QJsonValue &node, NodeList &out);
    void applySelector(const Selector &selector, const QJsonValue &node, NodeList &out);
    void applySlice(const Selector &selector, const QJsonValue &node, NodeList &out) const;

    bool test(const LogicalExpr &expr, const QJsonValue &current);
    MaybeValue valueOf(const Operand &operand, const QJsonValue &current);
    NodeList nodesOf(const Operand &operand, const QJsonValue &current);
    MaybeValue callValue(const FunctionCall &call, const QJsonValue &current);
    bool callTest(const FunctionCall &call, const QJsonValue &current);

    QJsonValue m_root;
    QHash<const Query *, NodeList> m_absoluteResults;
};

} // namespace JsonPath
