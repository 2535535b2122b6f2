/*
 * Builds an automaton from a word list and scans a text with it once. The constructor numbers the
 * distinct folded characters of the words as symbols, grows a trie over them, packs it into flat
 * arrays and then links the nodes through step(), the same transition that findAll() uses on the
 * text. Node 0 is the root, and symbol 0 is a character found in no word. Word lengths count code
 * points while reported offsets count UTF-16 units, so findAll() remembers where recent code
 * points began.
 */
#include "masker_words.h"

#include <QChar>
#include <algorithm>
#include <deque>
#include <map>

namespace PromptEngine {

namespace {

char32_t foldedCodePoint(char32_t c)
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// The code point that starts at i, and its width in UTF-16 units.
char32_t codePointAt(QStringView text, qsizetype i, int &width)
{
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        width = 2;
        return QChar::surrogateToUcs4(unit, text[i + 1].unicode());
    }
    width = 1;
    return unit;
}

// The code point that ends just before i.
char32_t codePointBefore(QStringView text, qsizetype i)
{
    // Needs i >= 1. The extra test for i >= 2 keeps a low surrogate at the very start of the text
    // from reading before it.
    const char16_t unit = text[i - 1].unicode();
    if (QChar::isLowSurrogate(unit) && i >= 2 && QChar::isHighSurrogate(text[i - 2].unicode()))
        return QChar::surrogateToUcs4(text[i - 2].unicode(), unit);
    return unit;
}

bool isWordCharacter(char32_t c)
{
    // Setting bit 32 lowers ASCII capitals. The neighbours stay outside the range: '@' becomes 96,
    // one below 'a', and '[' becomes 123, one above 'z'.
    if (c < 128)
        return c == '_' || (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z');
    return QChar::isLetterOrNumber(c);
}

} // namespace

inline int MaskWordMatcher::symbolOf(char32_t folded) const
{
    if (folded < 128)
        return m_asciiSymbols[folded];
    return m_otherSymbols.value(folded, 0);
}

// Searches the node's slice of m_childSymbols by halving, which relies on that slice being sorted.
// The position found is valid in m_childNodes too, as both arrays are filled in step.
inline int MaskWordMatcher::childOf(int node, int symbol) const
{
    const Node &n = m_nodes[size_t(node)];
    const auto begin = m_childSymbols.begin() + n.firstChild;
    const auto end = begin + n.childCount;
    const auto found = std::lower_bound(begin, end, symbol);
    if (found == end || *found != symbol)
        return -1;
    return m_childNodes[size_t(found - m_childSymbols.begin())];
}

inline int MaskWordMatcher::step(int node, int symbol) const
{
    // No word holds this character, so no match can run across it and the scan starts afresh at
    // the root.
    if (symbol == 0)
        return 0;
    // Each fail link leads to a shorter suffix, so the loop ends at the root at the latest;
    // m_rootNext then gives 0 where no word starts with the symbol.
    while (node != 0) {
        const int child = childOf(node, symbol);
        if (child >= 0)
            return child;
        node = m_nodes[size_t(node)].fail;
    }
    return m_rootNext[size_t(symbol)];
}

MaskWordMatcher::MaskWordMatcher(const QStringList &words)
{
    // A plain trie first; children are packed into sorted arrays once it is complete.
    std::vector<std::map<int, int>> children(1);
    std::vector<std::vector<int>> outputs(1);
    int symbolCount = 1; // symbol 0 stands for every character that no word holds
    m_wordLengths.reserve(words.size());
    for (int wordIndex = 0; wordIndex < words.size(); ++wordIndex) {
        const QString &word = words.at(wordIndex);
        int node = 0;
        int length = 0;
        for (qsizetype i = 0; i < word.size();) {
            int width = 1;
            const char32_t folded = foldedCodePoint(codePointAt(word, i, width));
            i += width;
            int symbol = symbolOf(folded);
            if (symbol == 0) {
                // Symbols are numbered by first appearance: "Anna" gives a = 1 and n = 2, and
                // makes four nodes for the path 1, 2, 2, 1.
                symbol = symbolCount++;
                if (folded < 128)
                    m_asciiSymbols[folded] = symbol;
                else
                    m_otherSymbols.insert(folded, symbol);
            }
            auto found = children[node].find(symbol);
            if (found == children[node].end()) {
                const int created = int(children.size());
                children[node].emplace(symbol, created);
                children.emplace_back();
                outputs.emplace_back();
                node = created;
            } else {
                node = found->second;
            }
            ++length;
        }
        // Recorded for an empty word as well, so that indices here stay equal to those of the word
        // list; only its output is left out, since the root must not end a word.
        m_wordLengths.push_back(length);
        m_maxWordLength = std::max(m_maxWordLength, length);
        if (length > 0)
            outputs[node].push_back(wordIndex);
    }

    m_nodes.assign(children.size(), Node{});
    for (size_t n = 0; n < children.size(); ++n) {
        Node &node = m_nodes[n];
        node.firstChild = int(m_childSymbols.size());
        node.childCount = int(children[n].size());
        // std::map yields its keys in ascending order, which gives childOf() the sorted slice it
        // needs.
        for (const auto &[symbol, child] : children[n]) {
            m_childSymbols.push_back(symbol);
            m_childNodes.push_back(child);
        }
        node.firstOutput = int(m_outputs.size());
        node.outputCount = int(outputs[n].size());
        m_outputs.insert(m_outputs.end(), outputs[n].begin(), outputs[n].end());
    }
    // Must be filled before the links below are set, because step() falls back on it.
    m_rootNext.assign(size_t(symbolCount), 0);
    for (const auto &[symbol, child] : children[0])
        m_rootNext[size_t(symbol)] = child;

    // Failure and dictionary links, breadth first so that every shorter suffix is done.
    std::deque<int> queue;
    for (const auto &[symbol, child] : children[0]) {
        Q_UNUSED(symbol);
        queue.push_back(child);
    }
    while (!queue.empty()) {
        const int parent = queue.front();
        queue.pop_front();
        for (const auto &[symbol, child] : children[size_t(parent)]) {
            // The parent's fail node is less deep than the child, so its links are final. With
            // "she" and "he", the node for "sh" fails to "h", and 'e' from there gives "he" as the
            // fail node of "she".
            const int fail = step(m_nodes[size_t(parent)].fail, symbol);
            m_nodes[size_t(child)].fail = fail;
            m_nodes[size_t(child)].dictLink = m_nodes[size_t(fail)].outputCount > 0 ? fail : m_nodes[size_t(fail)].dictLink;
            queue.push_back(child);
        }
    }
}

void MaskWordMatcher::findAll(QStringView text, std::vector<Occurrence> &out) const
{
    if (isEmpty() || text.isEmpty())
        return;
    // Offsets of the last code points read, enough to find where the longest word began.
    size_t ringSize = 1;
    // A power of two lets a mask replace the modulo: a longest word of 5 needs 6 entries and gets
    // 8.
    while (ringSize < size_t(m_maxWordLength) + 1)
        ringSize <<= 1;
    std::vector<qsizetype> starts(ringSize, 0);
    const size_t ringMask = ringSize - 1;

    int node = 0;
    size_t index = 0;
    for (qsizetype i = 0; i < text.size(); ++index) {
        int width = 1;
        const char32_t c = codePointAt(text, i, width);
        starts[index & ringMask] = i;
        i += width;
        node = step(node, symbolOf(foldedCodePoint(c)));
        // Visits the node itself if it ends a word, then shorter words ending at the same place;
        // the -1 of the last link stops it.
        for (int hit = m_nodes[size_t(node)].outputCount > 0 ? node : m_nodes[size_t(node)].dictLink; hit > 0;
             hit = m_nodes[size_t(hit)].dictLink) {
            const Node &found = m_nodes[size_t(hit)];
            for (int k = 0; k < found.outputCount; ++k) {
                const int word = m_outputs[size_t(found.firstOutput + k)];
                // A word of 3 code points that ends at index 7 began at index 5. Folding maps one
                // code point to one, so the length in the text equals that of the word.
                const qsizetype start = starts[(index + 1 - size_t(m_wordLengths[size_t(word)])) & ringMask];
                if (start > 0 && isWordCharacter(codePointBefore(text, start)))
                    continue;
                int nextWidth = 1;
                // i already stands behind the current code point, so this reads the character
                // after the word; the end of the text counts as a boundary.
                if (i < text.size() && isWordCharacter(codePointAt(text, i, nextWidth)))
                    continue;
                out.push_back(Occurrence{start, i, word});
            }
        }
    }
}

} // namespace PromptEngine
