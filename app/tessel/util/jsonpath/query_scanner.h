#pragma once

#include <QJsonValue>
#include <QString>
#include <stdexcept>

namespace JsonPath {

// Raised inside the parser; compiling a query turns it into "invalid".
class QueryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The lexical layer of RFC 9535's grammar over the query text: blank space, string
// literals with their escapes, integers in the I-JSON range, number literals and member
// names. Every read either consumes exactly its token or throws QueryError.
class QueryScanner
{
public:
    explicit QueryScanner(const QString &text) : m_text(text) { }

    qsizetype position() const { return m_pos; }
    void rewind(qsizetype position) { m_pos = position; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead).unicode() : u'\0';
    }
    bool lookingAt(const char *token) const;
    bool accept(const char *token); // consumes token when it is next
    void expect(const char *token);
    [[noreturn]] void fail(const char *what) const;

    // B = space, tab, line feed, carriage return; S = *B. True when any was skipped.
    bool skipBlank();

    bool atIntStart() const;
    qint64 readInt(); // "0" / ["-"] DIGIT1 *DIGIT, within +-(2^53 - 1)

    bool atStringStart() const { return peek() == u'\'' || peek() == u'"'; }
    QString readString();

    bool atNumberStart() const { return peek() == u'-' || (peek() >= u'0' && peek() <= u'9'); }
    QJsonValue readNumber();

    bool atNameStart() const;
    QString readName(); // member-name-shorthand

    // A function name directly followed by "(": [a-z][a-z0-9_]*.
    bool atFunctionName() const;
    QString readFunctionName();

private:
    bool isNameChar(qsizetype at, bool first) const;
    qsizetype nameCharWidth(qsizetype at, bool first) const;

    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace JsonPath
