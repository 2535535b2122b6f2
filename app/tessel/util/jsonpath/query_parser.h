#pragma once

#include "query_ast.h"

#include <QString>
#include <memory>

namespace JsonPath {

// Parses a whole JSONPath query (RFC 9535 section 2.1.1 grammar) and checks that every
// function call is well-typed (section 2.4.3). Throws QueryError for an invalid query.
std::unique_ptr<Query> parseQuery(const QString &text);

} // namespace JsonPath
