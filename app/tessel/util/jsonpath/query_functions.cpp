/*
 * Holds the function table that the parser checks calls against, and the function bodies that the
 * evaluator runs. Arguments arrive already evaluated, and a value of the wrong kind gives Nothing
 * or false instead of an error.
 */
#include "query_functions.h"

#include "iregexp.h"

#include <QJsonArray>
#include <QJsonObject>

namespace JsonPath {

namespace {
// The parser takes names, argument counts and types from here, so a new function needs a row as
// well as a case in the evaluator.
const FunctionSignature kFunctions[] = {
    {FunctionId::Length, "length", ExprType::Value, {ExprType::Value}},
    {FunctionId::Count, "count", ExprType::Value, {ExprType::Nodes}},
    {FunctionId::Match, "match", ExprType::Logical, {ExprType::Value, ExprType::Value}},
    {FunctionId::Search, "search", ExprType::Logical, {ExprType::Value, ExprType::Value}},
    {FunctionId::Value, "value", ExprType::Value, {ExprType::Nodes}},
};
} // namespace

const FunctionSignature *findFunction(const QString &name)
{
    for (const FunctionSignature &signature : kFunctions) {
        if (name == QLatin1String(signature.name))
            return &signature;
    }
    return nullptr;
}

const FunctionSignature &signatureOf(FunctionId id)
{
    for (const FunctionSignature &signature : kFunctions) {
        if (signature.id == id)
            return signature;
    }
    // Each FunctionId must have a row in kFunctions; reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

MaybeValue lengthOf(const MaybeValue &value)
{
    if (!value)
        return std::nullopt;
    if (value->isString()) {
        const QString text = value->toString();
        qint64 scalars = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The second half of a surrogate pair is skipped, while a lone surrogate counts as
            // one. "a" followed by an emoji stored as a pair has three code units and gives 2.
            if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
                ++scalars;
        }
        return QJsonValue(scalars);
    }
    if (value->isArray())
        return QJsonValue(qint64(value->toArray().size()));
    if (value->isObject())
        return QJsonValue(qint64(value->toObject().size()));
    return std::nullopt;
}

MaybeValue countOf(const NodeList &nodes)
{
    return QJsonValue(qint64(nodes.size()));
}

MaybeValue valueOf(const NodeList &nodes)
{
    if (nodes.size() != 1)
        return std::nullopt;
    return nodes.constFirst();
}

bool regexTest(const FunctionCall &call, const MaybeValue &text, const MaybeValue &pattern)
{
    if (!text || !text->isString() || !pattern || !pattern->isString())
        return false;
    std::shared_ptr<const IRegexp> regex = call.fixedPattern;
    // A literal pattern that did not compile also has hasFixedPattern set, so it ends as false
    // below instead of being compiled again for each node.
    if (!call.hasFixedPattern)
        regex = IRegexp::compile(pattern->toString());
    if (!regex)
        return false;
    return call.id == FunctionId::Match ? regex->matchesWhole(text->toString()) : regex->occursIn(text->toString());
}

} // namespace JsonPath
