#pragma once

#include "query_ast.h"

#include <QJsonValue>
#include <optional>

namespace JsonPath {

// Comparison of two comparables (RFC 9535 section 2.3.5.2.2); nullopt is "Nothing".
// Numbers compare by value (1 == 1.0), texts by code points, lists and maps deeply;
// Nothing equals only Nothing; "<" holds only between two numbers or two texts.
bool compareValues(CompareOp op, const std::optional<QJsonValue> &left, const std::optional<QJsonValue> &right);

} // namespace JsonPath
