/*
 * Checks patterns against the I-Regexp grammar and rewrites them in RE2 syntax, then matches text
 * with the compiled result. Compiling turns the pattern into code points, lets a recursive-descent
 * pass consume them while it appends the RE2 form, and hands that to RE2. Failure at any stage
 * gives a null result instead of an exception or a log line. Matching converts the text to UTF-8,
 * the encoding RE2 reads by default.
 */
#include "iregexp.h"

#include <re2/re2.h>

#include <QList>
#include <cstdio>

namespace JsonPath {

namespace {

// RE2 knows no "unassigned" class, so Cn (and C, which includes it in I-Regexp) are
// spelled through the categories that cover every assigned code point.
const char *const kAssigned = "\\p{L}\\p{M}\\p{N}\\p{P}\\p{S}\\p{Z}\\p{Cc}\\p{Cf}\\p{Co}\\p{Cs}";
// The categories outside C, so that negating the set means C, unassigned code points included.
const char *const kNotOther = "\\p{L}\\p{M}\\p{N}\\p{P}\\p{S}\\p{Z}";
// Bounds the recursion, which goes one level deeper for each open group: 64 nested groups pass, a
// 65th is refused.
constexpr int kMaxNesting = 64;

// One recursive-descent pass over RFC 9485's grammar that writes the RE2 form as it goes.
class Translator
{
public:
    explicit Translator(QList<uint> codePoints) : m_cp(std::move(codePoints)) { }

    std::optional<std::string> run()
    {
        // The top level also stops at a ")" that no group opened. For "a)" it succeeds with one of
        // two code points read, so the position check is what refuses it. After a failure the
        // partial output is dropped.
        if (!regexp(0) || m_pos != m_cp.size())
            return std::nullopt;
        return m_out;
    }

private:
    bool atEnd() const { return m_pos >= m_cp.size(); }
    // The end marker is no code point, so comparing it with a character simply fails and most
    // callers need no bounds check.
    uint peek() const { return atEnd() ? 0xFFFFFFFFu : m_cp.at(m_pos); }

    // The end marker passes as normal here, so the end must be ruled out first, as branch does
    // before it calls atom. "^", "$" and "-" are ordinary characters outside a class.
    static bool isNormalChar(uint c)
    {
        switch (c) {
        case '(':
        case ')':
        case '*':
        case '+':
        case '.':
        case '?':
        case '[':
        case '\\':
        case ']':
        case '{':
        case '|':
        case '}':
            return false;
        default:
            return true;
        }
    }

    static void appendLiteral(std::string &out, uint c)
    {
        // Anything but an ASCII letter or digit is written as a hex escape, so it cannot gain a
        // meaning in RE2: "$" becomes "\x{24}" and not an anchor.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out.push_back(char(c));
            return;
        }
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\x{%X}", c);
        out += buffer;
    }

    bool regexp(int depth)
    {
        if (depth > kMaxNesting)
            return false;
        if (!branch(depth))
            return false;
        while (peek() == '|') {
            ++m_pos;
            m_out.push_back('|');
            if (!branch(depth))
                return false;
        }
        return true;
    }

    // May match nothing, so "a|" and "()" are valid. It leaves "|" and ")" unread for regexp and
    // atom to deal with.
    bool branch(int depth)
    {
        while (!atEnd() && peek() != '|' && peek() != ')') {
            if (!atom(depth) || !quantifier())
                return false;
        }
        return true;
    }

    // Having no quantifier is a success. At most one is read, so in "a*?" the "?" goes to atom and
    // is refused, which keeps RE2's lazy forms out.
    bool quantifier()
    {
        const uint c = peek();
        if (c == '*' || c == '+' || c == '?') {
            m_out.push_back(char(c));
            ++m_pos;
            return true;
        }
        if (c != '{')
            return true;
        ++m_pos;
        std::string low, high;
        bool comma = false;
        while (peek() >= '0' && peek() <= '9')
            low.push_back(char(m_cp.at(m_pos++)));
        // The lower bound is required: "{2}", "{2,}" and "{2,5}" pass, "{,5}" does not.
        if (low.empty())
            return false;
        if (peek() == ',') {
            comma = true;
            ++m_pos;
            while (peek() >= '0' && peek() <= '9')
                high.push_back(char(m_cp.at(m_pos++)));
        }
        if (peek() != '}')
            return false;
        ++m_pos;
        m_out += '{' + low + (comma ? "," : "") + high + '}';
        return true;
    }

    bool atom(int depth)
    {
        const uint c = peek();
        if (c == '(') {
            ++m_pos;
            // The group only serves precedence, so it is written as non-capturing.
            m_out += "(?:";
            if (!regexp(depth + 1) || peek() != ')')
                return false;
            ++m_pos;
            m_out.push_back(')');
            return true;
        }
        if (c == '.') {
            ++m_pos;
            // Spelled out because RE2's own dot leaves out just the line feed and would match a
            // carriage return.
            m_out += "[^\\n\\r]";
            return true;
        }
        if (c == '[')
            return classExpression();
        if (c == '\\') {
            // Both escapes start with a backslash. The category is tried first and leaves the
            // position alone on failure; an unknown name such as "\p{Xx}" then fails below too, as
            // "p" is no single-character escape.
            if (const auto category = categoryEscape()) {
                m_out += category->negated ? "[^" + category->set + "]" : "[" + category->set + "]";
                return true;
            }
            uint literal = 0;
            if (!singleCharEscape(literal))
                return false;
            appendLiteral(m_out, literal);
            return true;
        }
        if (!isNormalChar(c))
            return false;
        ++m_pos;
        appendLiteral(m_out, c);
        return true;
    }

    // "\" followed by one of the characters RFC 9485 lets a SingleCharEsc name.
    bool singleCharEscape(uint &literal)
    {
        if (peek() != '\\' || m_pos + 1 >= m_cp.size())
            return false;
        const uint e = m_cp.at(m_pos + 1);
        switch (e) {
        case 'n':
            literal = '\n';
            break;
        case 'r':
            literal = '\r';
            break;
        case 't':
            literal = '\t';
            break;
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '.':
        case '?':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '{':
        case '|':
        case '}':
            literal = e;
            break;
        default:
            return false;
        }
        m_pos += 2;
        return true;
    }

    // A category as the contents of an RE2 bracket: `set` to put inside "[...]", and
    // whether the whole bracket must be negated to mean the escape.
    struct Category
    {
        std::string set;
        bool negated = false;
    };

    // "\p{..}" or "\P{..}"; nullopt (position unchanged) when the text is not one.
    std::optional<Category> categoryEscape()
    {
        if (peek() != '\\' || m_pos + 2 >= m_cp.size())
            return std::nullopt;
        const uint kind = m_cp.at(m_pos + 1);
        if ((kind != 'p' && kind != 'P') || m_cp.at(m_pos + 2) != '{')
            return std::nullopt;
        qsizetype p = m_pos + 3;
        std::string name;
        // Known names have at most two letters, so reading three is enough to refuse a longer one.
        // The limit of 0x80 keeps the cast to char exact.
        while (p < m_cp.size() && m_cp.at(p) != '}' && m_cp.at(p) < 0x80 && name.size() < 3)
            name.push_back(char(m_cp.at(p++)));
        if (p >= m_cp.size() || m_cp.at(p) != '}' || !isCategoryName(name))
            return std::nullopt;
        m_pos = p + 1;
        bool negated = kind == 'P';
        Category category;
        // These sets describe the complement of the name, so the negation flips: "\P{C}" becomes a
        // plain bracket of the set, "\p{C}" a negated one.
        if (name == "Cn" || name == "C") {
            category.set = name == "Cn" ? kAssigned : kNotOther;
            negated = !negated;
        } else {
            category.set = "\\p{" + name + "}";
        }
        category.negated = negated;
        return category;
    }

    // Surrogates (Cs) are not in the list, so "\p{Cs}" is refused.
    static bool isCategoryName(const std::string &name)
    {
        static const char *const kNames[] = {"L",  "Ll", "Lm", "Lo", "Lt", "Lu", "M",  "Mc", "Me", "Mn", "N",  "Nd",
                                             "Nl", "No", "P",  "Pc", "Pd", "Pe", "Pf", "Pi", "Po", "Ps", "Z",  "Zl",
                                             "Zp", "Zs", "S",  "Sc", "Sk", "Sm", "So", "C",  "Cc", "Cf", "Cn", "Co"};
        for (const char *known : kNames) {
            if (name == known)
                return true;
        }
        return false;
    }

    // A CCchar: any character but "-", "[", "\" and "]", or a SingleCharEsc.
    bool classChar(uint &literal)
    {
        const uint c = peek();
        if (c == '\\')
            return singleCharEscape(literal);
        if (atEnd() || c == '-' || c == '[' || c == ']')
            return false;
        literal = c;
        ++m_pos;
        return true;
    }

    bool classExpression()
    {
        ++m_pos; // "["
        const bool negated = peek() == '^';
        if (negated)
            ++m_pos;
        // Collected apart from m_out, because whether this becomes one bracket or an alternation
        // is known only at the closing "]".
        std::string items;
        std::vector<std::string> complements; // categories that RE2 can only write negated
        bool first = true;
        while (true) {
            // A bare "-" is a literal only as the first item or right before "]": "[-a]" and
            // "[a-]" pass, "[a-z-9]" fails. Ranges are read further down, together with their
            // lower end.
            if (peek() == '-') {
                ++m_pos;
                if (!first && peek() != ']')
                    return false;
                appendLiteral(items, '-');
                first = false;
                continue;
            }
            if (peek() == ']') {
                // Refuses "[]" and "[^]", which have no items.
                if (first)
                    return false;
                ++m_pos;
                break;
            }
            first = false;
            if (const auto category = categoryEscape()) {
                if (category->negated)
                    complements.push_back(category->set);
                else
                    items += category->set;
                continue;
            }
            uint low = 0;
            if (!classChar(low))
                return false;
            appendLiteral(items, low);
            // A "-" right before "]" is left for the next round, which takes it as a literal.
            // Otherwise it must lead to an upper end no lower than the first, so "[z-a]" is
            // refused.
            if (peek() == '-' && m_pos + 1 < m_cp.size() && m_cp.at(m_pos + 1) != ']') {
                ++m_pos;
                uint high = 0;
                if (!classChar(high) || high < low)
                    return false;
                items.push_back('-');
                appendLiteral(items, high);
            }
        }
        if (complements.empty()) {
            m_out += (negated ? "[^" : "[") + items + "]";
            return true;
        }
        // [x\p{C}] is "x, or not an assigned non-C character": an alternation. Its negation
        // would need a class intersection, which RE2 does not have.
        if (negated)
            return false;
        // For example, "[x\P{L}]" is written as "(?:[x]|[^\p{L}])".
        m_out += "(?:";
        if (!items.empty())
            m_out += "[" + items + "]|";
        for (size_t i = 0; i < complements.size(); ++i)
            m_out += (i ? "|[^" : "[^") + complements[i] + "]";
        m_out += ")";
        return true;
    }

    QList<uint> m_cp;
    qsizetype m_pos = 0;
    std::string m_out;
};

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a single character, so both halves are skipped
        // together.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> translateIRegexp(const QString &pattern)
{
    // Half a pair is no character and has no UTF-8 form. After this check the conversion gives one
    // code point per character, so a quantifier after an emoji applies to the whole emoji.
    if (hasLoneSurrogate(pattern))
        return std::nullopt;
    return Translator(pattern.toUcs4()).run();
}

std::shared_ptr<const IRegexp> IRegexp::compile(const QString &pattern)
{
    const auto translated = translateIRegexp(pattern);
    if (!translated)
        return nullptr;
    RE2::Options options;
    // A pattern RE2 refuses is reported through the null result, so its own logging is turned off.
    options.set_log_errors(false);
    auto re = std::make_unique<RE2>(*translated, options);
    if (!re->ok())
        return nullptr; // such as a repetition count above RE2's limit of 1000
    return std::shared_ptr<const IRegexp>(new IRegexp(std::move(re)));
}

IRegexp::IRegexp(std::unique_ptr<re2::RE2> re) : m_re(std::move(re))
{
}

// Defined here because deleting through the unique_ptr needs the complete RE2 type.
IRegexp::~IRegexp() = default;

bool IRegexp::matchesWhole(const QString &text) const
{
    // RE2 only looks at these bytes without owning them, so the array has to live until the match
    // is done. The size is passed along, so a NUL inside the text does not end it.
    const QByteArray utf8 = text.toUtf8();
    // The whole text has to match, alternatives included: "a|b" accepts "b" but not "ab".
    return RE2::FullMatch(re2::StringPiece(utf8.constData(), size_t(utf8.size())), *m_re);
}

bool IRegexp::occursIn(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    return RE2::PartialMatch(re2::StringPiece(utf8.constData(), size_t(utf8.size())), *m_re);
}

} // namespace JsonPath
