#include "markdown_plain_text.h"

#include "custom_code/functions/markdown_html.h"
#include "custom_code/functions/md4c_callbacks.h"

#include <QByteArray>

#include <md4c.h>

#include <algorithm>
#include <vector>

namespace {

// A range of the UTF-8 source, in bytes.
struct ByteSpan
{
    qsizetype start;
    qsizetype end;
};

// A link or image being read: its target as md4c gives it, where that target stands in
// the source (-1 when md4c gives a copy of it) and the text inside it.
struct OpenSpan
{
    bool isLink;
    QByteArray target;
    qsizetype targetAt = -1;
    QByteArray text;
    qsizetype start = -1;
    qsizetype end = -1;
};

class SourceReader
{
public:
    // values: where the source holds values written out, sorted and apart.
    SourceReader(const QByteArray &source, const std::vector<ByteSpan> &values) : m_source(source), m_values(values) { }

    void read(unsigned flags) { parseMarkdown(m_source, flags, *this); }

    // The shown text less the address runs, sorted and merged.
    std::vector<ByteSpan> textOutsideAddresses()
    {
        std::vector<ByteSpan> shown = merged(std::move(m_shown));
        const std::vector<ByteSpan> addresses = merged(wholeWords(std::move(m_autolinks)));
        std::vector<ByteSpan> out;
        auto address = addresses.begin();
        for (ByteSpan span : shown) {
            while (address != addresses.end() && address->end <= span.start)
                ++address;
            for (auto cut = address; cut != addresses.end() && cut->start < span.end; ++cut) {
                if (cut->start > span.start)
                    out.push_back({span.start, cut->start});
                span.start = std::max(span.start, cut->end);
            }
            if (span.start < span.end)
                out.push_back(span);
        }
        return out;
    }

    // md4c's callbacks (parseMarkdown). Blocks change nothing of where text stands.
    void enterBlock(MD_BLOCKTYPE, void *) { }
    void leaveBlock(MD_BLOCKTYPE) { }

    void enterSpan(MD_SPANTYPE type, void *detail)
    {
        if (type == MD_SPAN_A) {
            const MD_ATTRIBUTE &href = static_cast<MD_SPAN_A_DETAIL *>(detail)->href;
            const auto at = reinterpret_cast<quintptr>(href.text) - reinterpret_cast<quintptr>(m_source.constData());
            const bool inSource = href.text && at < quintptr(m_source.size());
            m_open.push_back(
                OpenSpan{true, QByteArray(href.text, qsizetype(href.size)), inSource ? qsizetype(at) : -1, {}});
        } else if (type == MD_SPAN_IMG) {
            m_open.push_back(OpenSpan{false, {}, -1, {}});
        }
    }

    void leaveSpan(MD_SPANTYPE type)
    {
        if ((type != MD_SPAN_A && type != MD_SPAN_IMG) || m_open.empty())
            return;
        const OpenSpan span = m_open.back();
        m_open.pop_back();
        if (isAutolink(span) && !withinOneValue(span.start, span.end))
            m_autolinks.push_back({span.start, span.end});
    }

    void addText(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size)
    {
        if (type != MD_TEXT_NORMAL && type != MD_TEXT_CODE)
            return;
        const qsizetype start = text - m_source.constData();
        if (start < 0 || start + qsizetype(size) > m_source.size())
            return;
        const qsizetype end = start + qsizetype(size);
        m_shown.push_back({start, end});
        for (OpenSpan &open : m_open) {
            open.text.append(text, qsizetype(size));
            open.start = open.start < 0 ? start : std::min(open.start, start);
            open.end = std::max(open.end, end);
        }
    }

private:
    // Each span widened to the run of characters without white space or control
    // characters that holds it: no reader carries an e-mail address across a control
    // character, while a URL that runs on over one is an autolink by itself. Runs never
    // overlap, so each is walked once, however many autolinks it holds.
    std::vector<ByteSpan> wholeWords(std::vector<ByteSpan> spans) const
    {
        std::sort(spans.begin(), spans.end(), [](const ByteSpan &a, const ByteSpan &b) { return a.start < b.start; });
        std::vector<ByteSpan> out;
        for (ByteSpan span : spans) {
            if (!out.empty() && span.start < out.back().end)
                continue; // in the run before
            while (span.start > 0 && !endsRun(m_source.at(span.start - 1)))
                --span.start;
            while (span.end < m_source.size() && !endsRun(m_source.at(span.end)))
                ++span.end;
            out.push_back(span);
        }
        return out;
    }

    static std::vector<ByteSpan> merged(std::vector<ByteSpan> spans)
    {
        std::sort(spans.begin(), spans.end(), [](const ByteSpan &a, const ByteSpan &b) { return a.start < b.start; });
        std::vector<ByteSpan> out;
        for (const ByteSpan &span : spans) {
            if (!out.empty() && span.start <= out.back().end)
                out.back().end = std::max(out.back().end, span.end);
            else
                out.push_back(span);
        }
        return out;
    }

    // An autolink's target is its own text: md4c takes it from the source where the text
    // stands, or gives a copy, perhaps after "mailto:" or "http://". A link written with
    // brackets takes its target from elsewhere in the source (after its text, or from a
    // definition), so its text is no address even where the target ends in it.
    static bool isAutolink(const OpenSpan &span)
    {
        if (!span.isLink || span.text.isEmpty())
            return false;
        if (span.targetAt >= 0)
            return span.targetAt == span.start;
        return span.target == span.text || span.target == "mailto:" + span.text || span.target == "http://" + span.text;
    }

    bool withinOneValue(qsizetype start, qsizetype end) const
    {
        auto value = std::upper_bound(m_values.begin(), m_values.end(), start,
                                      [](qsizetype at, const ByteSpan &v) { return at < v.start; });
        return value != m_values.begin() && std::prev(value)->end >= end;
    }

    static bool endsRun(char c) { return uchar(c) <= ' ' || c == '\x7f'; }

    const QByteArray &m_source;
    const std::vector<ByteSpan> &m_values;
    std::vector<OpenSpan> m_open;
    std::vector<ByteSpan> m_shown;
    std::vector<ByteSpan> m_autolinks;
};

// The UTF-8 length of a unit of valid UTF-16: a pair takes four bytes, all at its first
// unit.
int utf8Length(char16_t u)
{
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isLowSurrogate(u))
        return 0;
    return QChar::isHighSurrogate(u) ? 4 : 3;
}

std::vector<ByteSpan> textOutsideAddresses(const QByteArray &source, const std::vector<ByteSpan> &values,
                                           unsigned flags)
{
    SourceReader reader(source, values);
    reader.read(flags);
    return reader.textOutsideAddresses();
}

std::vector<ByteSpan> intersection(const std::vector<ByteSpan> &a, const std::vector<ByteSpan> &b)
{
    std::vector<ByteSpan> out;
    auto x = a.begin();
    auto y = b.begin();
    while (x != a.end() && y != b.end()) {
        const qsizetype start = std::max(x->start, y->start);
        const qsizetype end = std::min(x->end, y->end);
        if (start < end)
            out.push_back({start, end});
        if (x->end < y->end)
            ++x;
        else
            ++y;
    }
    return out;
}

// The characters by which markdown opens or closes markup (and the NUL character, which
// md4c never gives as text).
bool isMarkupCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'~':
    case u'&':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'!':
    case u'|':
    case u'#':
    case u'\0':
        return true;
    default:
        return false;
    }
}

// The markdown as it is read: each markup character of a value taken as a letter.
QString readableForm(const QString &markdown, const QList<TextSpan> &values)
{
    QString text = markdown;
    for (const TextSpan &value : values) {
        for (qsizetype i = value.start; i < value.end; ++i) {
            if (isMarkupCharacter(text.at(i)))
                text[i] = u'a';
        }
    }
    return text;
}

// Spans of the text in UTF-16 units as spans of its UTF-8 form, in one walk.
std::vector<ByteSpan> byteSpans(const QString &text, const QList<TextSpan> &spans)
{
    std::vector<ByteSpan> out;
    out.reserve(size_t(spans.size()));
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype unit = 0;
    qsizetype byte = 0;
    const auto byteAt = [&](qsizetype target) {
        while (unit < target)
            byte += utf8Length(units[unit++]);
        return byte;
    };
    for (const TextSpan &span : spans) {
        const qsizetype start = byteAt(span.start);
        out.push_back({start, byteAt(span.end)});
    }
    return out;
}

} // namespace

QList<bool> valuesReadAsText(const QString &markdown, const QList<TextSpan> &values)
{
    QList<bool> asText(values.size(), false);
    if (values.isEmpty())
        return asText;
    const QString text = readableForm(markdown, values);
    const QByteArray source = text.toUtf8();
    const std::vector<ByteSpan> valueBytes = byteSpans(text, values);
    // Read as the answer view reads it, and as a reader that takes raw HTML for tags
    // would: text only where both show text.
    const std::vector<ByteSpan> shown = intersection(textOutsideAddresses(source, valueBytes, answerMarkdownFlags()),
                                                     textOutsideAddresses(source, valueBytes, MD_DIALECT_GITHUB));
    auto span = shown.begin();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const ByteSpan &value = valueBytes[size_t(i)];
        while (span != shown.end() && span->end < value.end)
            ++span;
        asText[i] = span != shown.end() && span->start <= value.start;
    }
    return asText;
}
