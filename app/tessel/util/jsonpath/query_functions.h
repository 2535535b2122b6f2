#pragma once

#include "query_ast.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The five function extensions of RFC 9535 section 2.4: their declared types and bodies.
namespace JsonPath {

// A ValueType result or argument; nullopt is the special result "Nothing".
using MaybeValue = std::optional<QJsonValue>;
using NodeList = QList<QJsonValue>;

struct FunctionSignature
{
    FunctionId id;
    const char *name;
    ExprType result;
    std::vector<ExprType> parameters;
};

// nullptr for a name that is not one of the five.
const FunctionSignature *findFunction(const QString &name);
const FunctionSignature &signatureOf(FunctionId id);

// length(): characters (Unicode scalar values) of a text, members of a map, elements of a
// list; Nothing for anything else.
MaybeValue lengthOf(const MaybeValue &value);
MaybeValue countOf(const NodeList &nodes);
// value(): the one node's value, or Nothing unless there is exactly one node.
MaybeValue valueOf(const NodeList &nodes);
// match() (whole text) and search() (anywhere in the text); false unless both arguments
// are texts and the pattern is a valid I-Regexp. `fixed` is the pattern compiled at
// parse time when the call has a literal pattern.
bool regexTest(const FunctionCall &call, const MaybeValue &text, const MaybeValue &pattern);

} // namespace JsonPath
