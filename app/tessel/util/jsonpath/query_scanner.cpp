/*
 * Moves one cursor over the query text and turns the characters under it into strings, numbers and
 * names. The tests whose names start with "at" look ahead without moving, and the matching reads
 * then consume the token. Past the end peek gives U+0000, which is no digit, letter or blank, so
 * the loops over those stop there without a bounds check of their own. A failed read throws with
 * the cursor where the trouble was found, not where the token began, so trying another reading
 * needs a saved position and rewind.
 */
#include "query_scanner.h"

#include <cstring>

namespace JsonPath {

namespace {
constexpr qint64 kMaxExactInt = (qint64(1) << 53) - 1; // I-JSON's exact integer range

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

bool QueryScanner::lookingAt(const char *token) const
{
    const qsizetype length = qsizetype(std::strlen(token));
    // The length is tested first because m_text.at needs an index inside the text.
    if (m_pos + length > m_text.size())
        return false;
    for (qsizetype k = 0; k < length; ++k) {
        if (m_text.at(m_pos + k).unicode() != char16_t(token[k]))
            return false;
    }
    return true;
}

bool QueryScanner::accept(const char *token)
{
    if (!lookingAt(token))
        return false;
    m_pos += qsizetype(std::strlen(token));
    return true;
}

void QueryScanner::expect(const char *token)
{
    if (!accept(token))
        fail(token);
}

void QueryScanner::fail(const char *what) const
{
    throw QueryError(std::string("expected ") + what + " at position " + std::to_string(m_pos));
}

bool QueryScanner::skipBlank()
{
    const qsizetype start = m_pos;
    while (peek() == u' ' || peek() == u'\t' || peek() == u'\n' || peek() == u'\r')
        ++m_pos;
    return m_pos != start;
}

// A lone minus is no start, but "-0" is one, and readInt then rejects it.
bool QueryScanner::atIntStart() const
{
    return isDigit(peek()) || (peek() == u'-' && isDigit(peek(1)));
}

qint64 QueryScanner::readInt()
{
    const bool negative = accept("-");
    // A zero has to stand alone: "0" gives 0, while "-0" and "01" throw.
    if (peek() == u'0') {
        if (negative)
            fail("an integer other than -0");
        ++m_pos;
        if (isDigit(peek()))
            fail("an integer without leading zeros");
        return 0;
    }
    if (!isDigit(peek()))
        fail("an integer");
    qint64 value = 0;
    int digits = 0;
    while (isDigit(peek())) {
        // The limit, 9007199254740991, has sixteen digits, so longer input cannot be in range.
        // Stopping here also keeps value below 10^16, which cannot overflow qint64. Sixteen digits
        // above the limit, such as 9999999999999999, are caught after the loop.
        if (++digits > 16)
            fail("an integer within the I-JSON range");
        value = value * 10 + (peek() - u'0');
        ++m_pos;
    }
    if (value > kMaxExactInt)
        fail("an integer within the I-JSON range");
    return negative ? -value : value;
}

// Takes the character under the cursor as the quote without checking it, so atStringStart must
// hold before the call. The other kind of quote is plain text inside the literal. The result holds
// the decoded text without its quotes.
QString QueryScanner::readString()
{
    const char16_t quote = peek();
    ++m_pos;
    QString result;
    while (true) {
        if (atEnd())
            fail("a closing quote");
        const char16_t c = peek();
        if (c == quote) {
            ++m_pos;
            return result;
        }
        if (c == u'\\') {
            const char16_t e = peek(1);
            // Both characters of the escape are passed before the switch, so readHex4 starts at
            // the first digit. When the backslash is the last character, e is U+0000 and the
            // default case throws.
            m_pos += 2;
            switch (e) {
            case u'b':
                result.append(QChar(u'\b'));
                break;
            case u'f':
                result.append(QChar(u'\f'));
                break;
            case u'n':
                result.append(QChar(u'\n'));
                break;
            case u'r':
                result.append(QChar(u'\r'));
                break;
            case u't':
                result.append(QChar(u'\t'));
                break;
            case u'/':
                result.append(QChar(u'/'));
                break;
            case u'\\':
                result.append(QChar(u'\\'));
                break;
            case u'u': {
                auto readHex4 = [this] {
                    int value = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int digit = hexValue(peek());
                        if (digit < 0)
                            fail("four hexadecimal digits");
                        value = value * 16 + digit;
                        ++m_pos;
                    }
                    return char16_t(value);
                };
                const char16_t unit = readHex4();
                if (QChar::isLowSurrogate(unit))
                    fail("a high surrogate before a low one");
                result.append(QChar(unit));
                if (QChar::isHighSurrogate(unit)) {
                    if (!accept("\\u"))
                        fail("a low surrogate escape");
                    const char16_t low = readHex4();
                    if (!QChar::isLowSurrogate(low))
                        fail("a low surrogate escape");
                    result.append(QChar(low));
                }
                break;
            }
            default:
                // Only the quote that opened the literal may be escaped: \' is valid between
                // single quotes and throws between double ones.
                if (e != quote || e == u'\0')
                    fail("a valid escape");
                result.append(QChar(quote));
            }
            continue;
        }
        if (c < 0x20)
            fail("an escaped control character");
        // A raw pair is copied as a whole, so a surrogate that reaches the next check has no
        // partner.
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(peek(1))) {
            result.append(m_text.mid(m_pos, 2));
            m_pos += 2;
            continue;
        }
        if (QChar::isSurrogate(c))
            fail("a whole surrogate pair");
        result.append(QChar(c));
        ++m_pos;
    }
}

QJsonValue QueryScanner::readNumber()
{
    const qsizetype start = m_pos;
    accept("-");
    if (peek() == u'0') {
        ++m_pos;
        if (isDigit(peek()))
            fail("a number without leading zeros");
    } else if (isDigit(peek())) {
        while (isDigit(peek()))
            ++m_pos;
    } else {
        fail("a number");
    }
    bool integral = true;
    if (accept(".")) {
        integral = false;
        if (!isDigit(peek()))
            fail("a fraction digit");
        while (isDigit(peek()))
            ++m_pos;
    }
    if (peek() == u'e' || peek() == u'E') {
        integral = false;
        ++m_pos;
        // At most one sign is taken, so "1e+-2" fails at the digit test below.
        if (!accept("-"))
            accept("+");
        if (!isDigit(peek()))
            fail("an exponent digit");
        while (isDigit(peek()))
            ++m_pos;
    }
    const QString text = m_text.mid(start, m_pos - start);
    // Text without a fraction or exponent stays an exact qint64, while 1.0 and 1e2 become doubles.
    // An integer too large for qint64 leaves ok false and falls through to the double.
    if (integral) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            return QJsonValue(value);
    }
    return QJsonValue(text.toDouble());
}

// Gives the number of UTF-16 units the name character at this index takes: 1, 2 for a surrogate
// pair, or 0 when no name character is there. Digits count only after the first character, so "a1"
// is a name and "1a" is not.
qsizetype QueryScanner::nameCharWidth(qsizetype at, bool first) const
{
    if (at >= m_text.size())
        return 0;
    const char16_t c = m_text.at(at).unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_')
        return 1;
    if (!first && isDigit(c))
        return 1;
    if (c < 0x80)
        return 0;
    if (QChar::isHighSurrogate(c))
        return at + 1 < m_text.size() && m_text.at(at + 1).isLowSurrogate() ? 2 : 0;
    return QChar::isSurrogate(c) ? 0 : 1;
}

bool QueryScanner::atNameStart() const
{
    return nameCharWidth(m_pos, true) > 0;
}

QString QueryScanner::readName()
{
    const qsizetype start = m_pos;
    qsizetype width = nameCharWidth(m_pos, true);
    if (width == 0)
        fail("a member name");
    while (width > 0) {
        m_pos += width;
        width = nameCharWidth(m_pos, false);
    }
    return m_text.mid(start, m_pos - start);
}

// Looks ahead without moving. "count(" matches, but "count (" does not, because the parenthesis
// has to follow the name directly.
bool QueryScanner::atFunctionName() const
{
    if (!(peek() >= u'a' && peek() <= u'z'))
        return false;
    qsizetype k = 1;
    while ((peek(k) >= u'a' && peek(k) <= u'z') || isDigit(peek(k)) || peek(k) == u'_')
        ++k;
    return peek(k) == u'(';
}

// Call only after atFunctionName returned true: the loop stops at nothing but "(", not even at the
// end of the text. The parenthesis is left for the caller.
QString QueryScanner::readFunctionName()
{
    const qsizetype start = m_pos;
    while (peek() != u'(')
        ++m_pos;
    return m_text.mid(start, m_pos - start);
}

} // namespace JsonPath
