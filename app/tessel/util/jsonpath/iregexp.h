#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace re2 {
class RE2;
}

namespace JsonPath {

// Translates an I-Regexp (RFC 9485) into RE2 syntax; nullopt when the pattern is not an
// I-Regexp or uses something RE2 cannot express (see iregexp.cpp).
std::optional<std::string> translateIRegexp(const QString &pattern);

// A compiled I-Regexp. RE2 matches in time linear in the text, so a hostile pattern cannot
// stall a filter the way a backtracking engine would.
class IRegexp
{
public:
    // nullptr when the pattern is not a valid I-Regexp.
    static std::shared_ptr<const IRegexp> compile(const QString &pattern);
    ~IRegexp();

    bool matchesWhole(const QString &text) const;
    bool occursIn(const QString &text) const;

private:
    explicit IRegexp(std::unique_ptr<re2::RE2> re);
    std::unique_ptr<re2::RE2> m_re;
};

} // namespace JsonPath
