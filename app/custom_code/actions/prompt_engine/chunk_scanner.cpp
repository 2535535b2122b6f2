/*
 * Walks the JSON text of a stream chunk with a recursive-descent reader and picks out the provider
 * and the first choice's text as views into that text. The reading functions share one cursor: on
 * success each leaves it just past what it read, so its caller can test the next byte. The object
 * and array readers hand each member or element to a callback, which is how the scan narrows to
 * the wanted fields while the rest is checked and skipped. A false result passes straight up and
 * ends the scan. Escapes are decoded later, on request, so the text must outlive the fields.
 */
#include "chunk_scanner.h"

#include <QUtf8StringView>
#include <QtAlgorithms>

#include <cstring>
#include <utility>

namespace PromptEngine {

namespace {

// Bounds the recursion, and so the stack that nested input can use: the outer object is level 1,
// and a container at level 65 is refused.
constexpr int kMaxDepth = 64;

template<size_t size>
bool isKey(QByteArrayView key, const char (&name)[size])
{
    // The array size counts the closing NUL, so "error" has size 6 and 5 bytes are compared. The
    // length test comes first and keeps memcmp inside the key.
    return key.size() == qsizetype(size - 1) && std::memcmp(key.data(), name, size - 1) == 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A forward reader over the JSON text. Every function returns false for anything it
// does not take, valid JSON or not; the scan then ends.
class Scanner
{
public:
    explicit Scanner(QByteArrayView json) : m_p(json.data()), m_end(json.data() + json.size()) { }

    // On false the fields may already be partly filled, so they count only after true.
    bool chunk(ChunkFields &fields)
    {
        bool sawProvider = false;
        bool sawChoices = false;
        const bool read = peek('{') && object(1, [&](QByteArrayView key, int depth) {
                              if (isKey(key, "error"))
                                  return null();
                              if (isKey(key, "provider")) {
                                  // The first value is already stored when a repeated key turns
                                  // up, so a repeat is refused, and the choice between the two is
                                  // left to the document path.
                                  if (std::exchange(sawProvider, true))
                                      return false;
                                  return peek('"') ? string(fields.provider) : null();
                              }
                              // The document path stores a usage object in its result; any other
                              // kind of value has no effect there and can be skipped.
                              if (isKey(key, "usage"))
                                  return !peek('{') && value(depth);
                              if (isKey(key, "choices")) {
                                  if (std::exchange(sawChoices, true))
                                      return false;
                                  if (!peek('['))
                                      return value(depth);
                                  return array(depth + 1, [&](int index, int inner) {
                                      // A choice is opened directly and gets the level raised
                                      // here, while value() raises it itself, so both count the
                                      // same nesting.
                                      return index == 0 && peek('{') ? choice(inner + 1, fields) : value(inner);
                                  });
                              }
                              return value(depth);
                          });
        // White space may follow the object, but any other byte left over makes the scan fail.
        skipSpace();
        return read && m_p == m_end;
    }

private:
    bool choice(int depth, ChunkFields &fields)
    {
        bool sawDelta = false;
        return object(depth, [&](QByteArrayView key, int inner) {
            if (isKey(key, "error"))
                return null();
            if (!isKey(key, "delta"))
                return value(inner);
            if (std::exchange(sawDelta, true))
                return false;
            return peek('{') ? delta(inner + 1, fields) : value(inner);
        });
    }

    bool delta(int depth, ChunkFields &fields)
    {
        bool sawContent = false;
        return object(depth, [&](QByteArrayView key, int inner) {
            if (isKey(key, "content")) {
                // An array of content parts needs the document path to join its texts. Null and
                // other non-string values pass through value() and leave the field not present.
                if (std::exchange(sawContent, true) || peek('['))
                    return false;
                return peek('"') ? string(fields.content) : value(inner);
            }
            if (isKey(key, "audio"))
                return !peek('{') && value(inner);
            return value(inner);
        });
    }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    // Skips white space; true when c is next.
    bool peek(char c)
    {
        skipSpace();
        return m_p != m_end && *m_p == c;
    }
    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++m_p;
        return true;
    }

    // At "{": its members, each handed to member(key, depth) at its value.
    template<typename Member>
    bool object(int depth, Member &&member)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        if (take('}'))
            return true;
        for (;;) {
            JsonStringText key;
            if (!peek('"') || !string(key) || key.escaped || !take(':'))
                return false;
            skipSpace();
            if (!member(key.raw, depth))
                return false;
            if (!take(','))
                return take('}');
        }
    }

    // At "[": its elements, each handed to element(index, depth) at its start.
    template<typename Element>
    bool array(int depth, Element &&element)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        if (take(']'))
            return true;
        for (int index = 0;; ++index) {
            skipSpace();
            if (!element(index, depth))
                return false;
            if (!take(','))
                return take(']');
        }
    }

    // Here depth is the level of the enclosing container; an object or array found here opens one
    // level deeper.
    bool value(int depth)
    {
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '"': {
            JsonStringText text;
            return string(text);
        }
        case '{':
            return object(depth + 1, [this](QByteArrayView, int inner) { return value(inner); });
        case '[':
            return array(depth + 1, [this](int, int inner) { return value(inner); });
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return null();
        default:
            return number();
        }
    }

    bool null() { return peek('n') && word("null"); }

    // What follows the word is not looked at: "nullx" passes here, then fails in the caller, which
    // finds neither a comma nor a closing bracket.
    bool word(const char *text)
    {
        const size_t size = std::strlen(text);
        if (size_t(m_end - m_p) < size || std::memcmp(m_p, text, size) != 0)
            return false;
        m_p += size;
        return true;
    }

    // -?(0|[1-9]d{0,17})(.d{1,20})?([eE][+-]?d{1,2})?: plain enough that any JSON parser
    // reads it as a number.
    bool number()
    {
        const char *p = m_p;
        // Counts the whole run of digits before testing the limit, so 19 integer digits are
        // refused rather than cut after 18. An empty run fails too, as in "1.".
        const auto digits = [&](qsizetype most) {
            const char *start = p;
            while (p != m_end && isDigit(*p))
                ++p;
            return p > start && p - start <= most;
        };
        if (p != m_end && *p == '-')
            ++p;
        if (p == m_end)
            return false;
        // A leading zero stands alone: for "01" the reader stops at the 1, which the caller then
        // refuses.
        if (*p == '0')
            ++p;
        else if (*p == '.' || !digits(18))
            return false;
        if (p != m_end && *p == '.') {
            ++p;
            if (!digits(20))
                return false;
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            if (!digits(2))
                return false;
        }
        m_p = p;
        return true;
    }

    // Moves to the next byte of a string that needs a look (a quote, a backslash or a
    // byte past ASCII), eight bytes at a time while eight are left.
    void skipPlainAscii()
    {
        constexpr quint64 ones = 0x0101010101010101;
        constexpr quint64 highs = 0x8080808080808080;
        // The lowest set high bit marks the first byte of word equal to the pattern's.
        const auto equalBytes = [](quint64 word, quint64 pattern) {
            const quint64 x = word ^ pattern;
            // A byte equal to the pattern becomes zero in x and gets its high bit set. The borrow
            // can falsely mark bytes above it, but not below, so just the lowest mark is exact.
            return (x - ones) & ~x;
        };
        while (m_end - m_p >= 8) {
            quint64 word;
            std::memcpy(&word, m_p, 8);
            const quint64 marks = (word | equalBytes(word, ones * '"') | equalBytes(word, ones * '\\')) & highs;
            if (marks) {
                // With a quote as the third byte the lowest mark is bit 23, and 23 / 8 moves the
                // cursor by 2. This counts on the first text byte being the lowest in the word, as
                // on little-endian machines.
                m_p += qCountTrailingZeroBits(marks) / 8;
                return;
            }
            m_p += 8;
        }
    }

    // At a quote: the string up to its closing quote, its UTF-8 checked.
    bool string(JsonStringText &out)
    {
        const char *start = ++m_p;
        bool ascii = true;
        bool escaped = false;
        for (;;) {
            // May stop with fewer than eight bytes left, at a plain byte; the loop then steps over
            // such bytes one at a time.
            skipPlainAscii();
            if (m_p == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c == '\\') {
                escaped = true;
                if (m_end - m_p < 2)
                    return false;
                const char e = m_p[1];
                if (e == 'u') {
                    if (m_end - m_p < 6)
                        return false;
                    for (int i = 2; i < 6; ++i) {
                        if (hexValue(m_p[i]) < 0)
                            return false;
                    }
                    m_p += 6;
                    continue;
                }
                // strchr also finds the closing NUL of its list, so a zero byte needs its own
                // test.
                if (e == 0 || !std::strchr("\"\\/bfnrt", e))
                    return false;
                m_p += 2;
                continue;
            }
            ascii = ascii && c < 0x80;
            ++m_p;
        }
        out.raw = QByteArrayView(start, m_p - start);
        out.escaped = escaped;
        out.ascii = ascii;
        out.present = true;
        ++m_p;
        // Pure ASCII is already valid UTF-8, so the second pass runs just for strings with higher
        // bytes.
        return ascii || QUtf8StringView(out.raw.data(), out.raw.size()).isValidUtf8();
    }

    const char *m_p;
    const char *const m_end;
};

} // namespace

QString JsonStringText::decoded() const
{
    if (!escaped)
        return QString::fromUtf8(raw);
    QString text;
    // Enough for the whole result: UTF-8 bytes and escapes never give more UTF-16 units than they
    // take bytes.
    text.reserve(raw.size());
    const char *p = raw.data();
    const char *const end = p + raw.size();
    while (p != end) {
        const void *escape = std::memchr(p, '\\', size_t(end - p));
        const char *plainEnd = escape ? static_cast<const char *>(escape) : end;
        // Cutting at a backslash cannot split a UTF-8 sequence, since the bytes of a multi-byte
        // character are all above ASCII.
        text += QString::fromUtf8(p, plainEnd - p);
        p = plainEnd;
        if (p == end)
            break;
        // The scanner let through only complete standard escapes.
        switch (p[1]) {
        case 'b':
            text += QChar(0x8);
            break;
        case 'f':
            text += QChar(0xc);
            break;
        case 'n':
            text += QChar(0xa);
            break;
        case 'r':
            text += QChar(0xd);
            break;
        case 't':
            text += QChar(0x9);
            break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 2; i < 6; ++i)
                unit = char16_t(unit << 4 | hexValue(p[i]));
            text += QChar(unit);
            p += 6;
            continue;
        }
        default:
            // The quote, the backslash and the slash stand for themselves.
            text += QLatin1Char(p[1]);
            break;
        }
        p += 2;
    }
    return text;
}

void JsonStringText::appendTo(QString &text) const
{
    // ASCII bytes mean the same in Latin-1, so they are appended without UTF-8 decoding or a
    // temporary string.
    if (ascii && !escaped)
        text += QLatin1StringView(raw.data(), raw.size());
    else
        text += decoded();
}

bool scanPlainChunk(QByteArrayView json, ChunkFields &fields)
{
    // Clears what an earlier chunk left, so a member absent from this one reads as not present.
    fields = {};
    return Scanner(json).chunk(fields);
}

} // namespace PromptEngine
