/*
 * Decides the six comparison operators from two relations, equal and less. Greater is less with
 * the sides swapped, and the "or equal" forms join both relations. Numbers go through
 * compareNumbers in both, so equality and order agree even for integers too large for a double.
 */
#include "value_comparison.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>
#include <cmath>

namespace JsonPath {

namespace {

// Qt keeps integers that fit as qint64; beyond 2^53 two different integers can share one
// double, so equal doubles of that size are compared again as integers.
int compareNumbers(const QJsonValue &a, const QJsonValue &b)
{
    // For 9007199254740992 and 9007199254740993 both doubles are 2^53, so neither test below
    // decides and the integers are compared, giving -1. If either side is stored as a double,
    // there is nothing finer to compare and the two count as equal.
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (x < y)
        return -1;
    if (x > y)
        return 1;
    if (std::fabs(x) >= 9007199254740992.0) {
        const QVariant va = a.toVariant();
        const QVariant vb = b.toVariant();
        if (va.typeId() == QMetaType::LongLong && vb.typeId() == QMetaType::LongLong) {
            const qint64 i = va.toLongLong();
            const qint64 j = vb.toLongLong();
            return i < j ? -1 : (i > j ? 1 : 0);
        }
    }
    return 0;
}

// UTF-16 order differs from code point order where a surrogate pair meets a unit at or
// above U+E000; shifting both ranges restores code point order.
char32_t codePointOrderKey(char16_t unit)
{
    // Surrogates move to 0xF800-0xFFFF and the units from 0xE000 up move to 0xD800-0xF7FF, so the
    // ranges swap without overlapping. U+FF5E gets 0xF75E and sorts before U+1F600, whose first
    // unit 0xD83D gets 0xF83D.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char32_t(unit) + 0x2000;
    if (unit >= 0xE000)
        return char32_t(unit) - 0x800;
    return unit;
}

bool textLess(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return codePointOrderKey(x) < codePointOrderKey(y);
    }
    // With no difference in the common part the shorter text comes first: "ab" is less than "abc",
    // and equal texts are not less.
    return a.size() < b.size();
}

bool jsonEqual(const QJsonValue &a, const QJsonValue &b)
{
    // Nothing is converted between types, so 1 differs from "1" and from true. Integers and
    // doubles share the type Double and pass on to compareNumbers.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case QJsonValue::Double:
        return compareNumbers(a, b) == 0;
    case QJsonValue::String:
        return a.toString() == b.toString();
    case QJsonValue::Bool:
        return a.toBool() == b.toBool();
    case QJsonValue::Array: {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!jsonEqual(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.size() != y.size())
            return false;
        // Keys are unique within an object, so with equal sizes it is enough to find each key of x
        // in y. Member order plays no part, unlike in arrays.
        for (auto it = x.constBegin(); it != x.constEnd(); ++it) {
            const auto other = y.constFind(it.key());
            if (other == y.constEnd() || !jsonEqual(it.value(), other.value()))
                return false;
        }
        return true;
    }
    default: // null
        return true;
    }
}

bool equal(const std::optional<QJsonValue> &a, const std::optional<QJsonValue> &b)
{
    // A JSON null is a present value here, so it does not equal a missing one.
    if (!a || !b)
        return !a && !b;
    return jsonEqual(*a, *b);
}

bool less(const std::optional<QJsonValue> &a, const std::optional<QJsonValue> &b)
{
    if (!a || !b)
        return false;
    if (a->isDouble() && b->isDouble())
        return compareNumbers(*a, *b) < 0;
    if (a->isString() && b->isString())
        return textLess(a->toString(), b->toString());
    return false;
}

} // namespace

bool compareValues(CompareOp op, const std::optional<QJsonValue> &left, const std::optional<QJsonValue> &right)
{
    switch (op) {
    case CompareOp::Equal:
        return equal(left, right);
    case CompareOp::NotEqual:
        return !equal(left, right);
    case CompareOp::Less:
        return less(left, right);
    case CompareOp::LessEqual:
        // Equality is asked separately because less is false for types without an order: true <=
        // true holds, though true < true does not. Negating the opposite operator would not do
        // either, as it would make 1 <= "a" true.
        return less(left, right) || equal(left, right);
    case CompareOp::Greater:
        return less(right, left);
    case CompareOp::GreaterEqual:
        return less(right, left) || equal(left, right);
    }
    return false;
}

} // namespace JsonPath
