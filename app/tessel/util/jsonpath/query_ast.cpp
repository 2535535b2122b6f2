/*
 * Decides whether a parsed query is singular, the condition for using it as a comparison operand
 * and for walking it with selectSingular().
 */
#include "query_ast.h"

namespace JsonPath {

bool Query::isSingular() const
{
    // "$" alone has no segments, so it counts as singular and yields the root.
    for (const Segment &segment : segments) {
        if (segment.descendant || segment.blankInBrackets || segment.selectors.size() != 1)
            return false;
        const Selector::Kind kind = segment.selectors.front().kind;
        if (kind != Selector::Kind::Name && kind != Selector::Kind::Index)
            return false;
    }
    return true;
}

} // namespace JsonPath
